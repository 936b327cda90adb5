// Base64 of RFC 4648, in the standard and the URL-safe alphabet.

#include "framework/base64.h"

namespace tamble {
namespace {

constexpr std::string_view kStandardAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlSafeAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::string_view kBlanks = " \t\r\n";
constexpr size_t kUsualLineLength = 64;

constexpr std::string_view Alphabet(bool urlSafe) { return urlSafe ? kUrlSafeAlphabet : kStandardAlphabet; }

/// 0 to 63, or -1 for a character outside the alphabet.
int DigitValue(char c, bool urlSafe = false) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (IsDigit(c)) return c - '0' + 52;
  if (c == Alphabet(urlSafe)[62]) return 62;
  return c == Alphabet(urlSafe)[63] ? 63 : -1;
}

/// Whether `text` ends with the padding that its last group of `digits` digits needs.
bool IsPadded(std::string_view text, size_t digits) {
  // A single leftover digit is refused whatever follows it, because its 6 bits cannot fill a byte.
  return digits == 0 || (digits == 2 && text.ends_with("==")) || (digits == 3 && text.ends_with('='));
}

/// What stands between the line that holds `label` and the next boundary.
std::string_view PemBody(std::string_view text, std::string_view label) {
  const size_t labelStart = text.find(label);
  if (labelStart == kNotFound) return text;
  // Starting at the line end skips the dashes that close the label's own line, so the next "---"
  // found belongs to the following boundary.
  const std::string_view body = TextFrom(text, text.find_first_of("\r\n", labelStart));
  return body.substr(0, body.find("---"));
}

}  // namespace

Status AppendBase64(ByteBufferBase& out, ByteView source, Base64Options options) {
  const std::string_view alphabet = Alphabet(options.urlSafe);
  // Four characters carry three bytes, so a 64-character line takes 64 / 4 * 3 = 48 bytes. A
  // length that is no multiple of 4 falls back to 64, and 0 stays 0, which turns line breaks off.
  const size_t bytesPerLine = (options.lineLength % 4 == 0 ? options.lineLength : kUsualLineLength) / 4 * 3;
  // Built aside, so `source` may view `out` and a failure leaves `out` unchanged.
  ByteBufferBase::Scratch text(out);
  for (size_t i = 0; i < source.size(); i += 3) {
    if (i != 0 && bytesPerLine != 0 && i % bytesPerLine == 0) TRY(text.AppendString("\r\n"));
    const size_t count = std::min<size_t>(3, source.size() - i);
    // A short last group is filled up with zero bits: the single byte 0x4D becomes 0x4D0000, whose
    // first two digits are 19 and 16, "TQ". The other two places keep their '='.
    const auto bits = static_cast<uint32_t>(LoadBE(source.subspan(i, count))) << (8 * (3 - count));
    char group[] = {'=', '=', '=', '='};
    for (size_t digit = 0; digit <= count; ++digit) group[digit] = alphabet[bits >> (18 - 6 * digit) & 63];
    TRY(text.AppendString({group, options.urlSafe ? count + 1 : sizeof group}));
  }
  return out.Append(text);
}

Status Base64DecodeInPlace(ByteBufferBase& buffer, Base64Options options) {
  uint8_t* const bytes = buffer.Data();
  size_t written = 0;  // Never ahead of the reading position.
  size_t digits = 0;   // Of the present group.
  uint32_t bits = 0;
  // The length is measured once, before the loop, so zero bytes written by the decoding do not end
  // it early.
  for (const char c : std::string_view(buffer.CString())) {
    if (c == '=') {
      if (digits == 1) bytes[written++] = static_cast<uint8_t>(bits << 2);
      break;
    }
    const int value = DigitValue(c, options.urlSafe);
    if (value < 0) {
      if (options.strict && !(options.skipBlanks && Contains(kBlanks, c))) return kFailed;
      continue;
    }
    bits = bits << 6 | value;
    // The first digit completes no byte; the next three leave 4, 2 and 0 bits over. For "TWFu",
    // digits 19 and 22 give (19 << 6 | 22) >> 4 = 77, 'M'.
    if (digits != 0) bytes[written++] = static_cast<uint8_t>(bits >> (6 - 2 * digits));
    digits = (digits + 1) % 4;
  }
  if (options.strict && !IsPadded(buffer.Text(), digits)) return kFailed;
  buffer.Truncate(written);
  return kOk;
}

Status AssignDecodedPem(ByteBufferBase& out, std::string_view label, ByteView source) {
  if (HasNonAsciiByte(source)) return out.Assign(source);
  TRY(out.AssignString(PemBody(AsText(source), label)));
  return Base64DecodeInPlace(out);
}

bool IsBase64Text(std::string_view text) {
  text = TrimmedBack(text, kBlanks);
  // Padding counts towards the whole groups: "TQ==" makes 2 + 2 = 4 and passes, "TQ" alone does
  // not.
  size_t count = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
  text.remove_suffix(count);
  for (const char c : text) {
    if (DigitValue(c) >= 0) {
      ++count;
    } else if (!Contains(kBlanks, c)) {
      return false;
    }
  }
  return count != 0 && count % 4 == 0;
}

Status Base64DecodeIfText(ByteBufferBase& out, ByteView source, bool& isText) {
  const std::string_view text = AsText(source);
  // The flag is only ever cleared here, so one flag can run through several calls.
  isText &= std::all_of(text.begin(), text.end(), [](char c) { return DigitValue(c) >= 0 || Contains("= \r\n", c); });
  if (!isText) return kOk;
  TRY(out.Assign(source));
  return Base64DecodeInPlace(out);
}

}  // namespace tamble
