#include "net/traffic_record.h"

namespace tamble {
namespace {

constexpr bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

/// Whether CR and LF occur only as CR LF pairs.
bool IsText(std::string_view bytes) {
  for (size_t at = 0; (at = bytes.find_first_of("\r\n", at)) != kNotFound; at += 2) {
    if (bytes.substr(at, 2) != "\r\n") return false;
  }
  return true;
}

constexpr char OctalDigit(uint8_t byte, int position) { return static_cast<char>('0' + (byte >> 3 * position & 7)); }

Status EscapeForRecord(ByteView bytes, bool isText, ByteBuffer& out) {
  for (const uint8_t byte : bytes) {
    const char c = static_cast<char>(byte);
    if ((byte < ' ' || byte > 'z') && !(isText && IsLineBreak(c))) {
      TRY(out.AppendAll({'\\', OctalDigit(byte, 2), OctalDigit(byte, 1), OctalDigit(byte, 0)}));
    } else {
      if (Contains("\\$\"[]", c)) TRY(out.AppendByte('\\'));
      TRY(out.AppendByte(byte));
    }
  }
  return kOk;
}

}  // namespace

void TrafficRecord::Reset() {
  Close();
  RecordToFile.Clear();
  recordToString = false;
  text.Clear();
}

Status TrafficRecord::Open(uint32_t codePage) {
  text.Clear();
  Close();
  return RecordToFile.IsEmpty() ? kOk : file.OpenWritePath(RecordToFile.Text(), 0, codePage, true);
}

Status TrafficRecord::Add(TrafficDirection direction, ByteView bytes) {
  if (!file.IsOpen() && !recordToString) return kOk;

  const bool isText = IsText(AsText(bytes));
  const char* send = isText ? "send -nonewline" : "send -binary";
  ByteBuffer entry;
  TRY(entry.AssignAll({"\r\n", direction == TrafficDirection::kSent ? "expect -exact" : send, " \""}));
  TRY(EscapeForRecord(bytes, isText, entry));
  TRY(entry.AppendString("\"\r\n"));

  const Status written = file.IsOpen() ? file.Write(entry) : kOk;
  const Status appended = recordToString ? text.Append(entry) : kOk;
  return written.Failed() ? written : appended;
}

}  // namespace tamble
