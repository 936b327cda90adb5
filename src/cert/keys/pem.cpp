#include "cert/keys/pem.h"

#include "framework/base64.h"

namespace tamble {
namespace {

constexpr size_t kLineLength = 64;
constexpr size_t kFewestDashes = 4;
constexpr size_t kMostDashes = 5;
constexpr std::string_view kShortestDashes = "----";

/// What a line such as "-----BEGIN LABEL-----" says; no dashes when it is something else.
struct Boundary {
  size_t dashes = 0;
  std::string_view label;

  bool operator==(const Boundary&) const = default;
};

Boundary ReadBoundary(std::string_view line, std::string_view keyword) {
  const size_t dashes = line.find_first_not_of('-');
  if (dashes < kFewestDashes || dashes > kMostDashes || !line.ends_with(line.substr(0, dashes))) return {};
  const std::string_view words = Trimmed(line.substr(dashes, line.size() - 2 * dashes), " ");
  if (!words.starts_with(keyword)) return {};
  return {dashes, Trimmed(words.substr(keyword.size()), " ")};
}

class BlockReader {
 public:
  BlockReader(std::string_view text, ByteBufferBase& errorText) : rest(text), errorText(errorText) {}

  /// Moves to the next line that looks like a boundary; false without one.
  bool FindBlock() {
    while (!rest.empty()) {
      rest = TrimmedFront(rest, " \t\r\n");
      NextLine();
      if (line.starts_with(kShortestDashes) && line.ends_with(kShortestDashes)) return true;
    }
    return false;
  }

  /// kFailed when the block is malformed or the text ends inside it.
  Status ReadBlock(PemBlock& block) {
    const Boundary begin = ReadBoundary(line, "BEGIN ");
    if (begin.dashes == 0) return Refuse("Invalid begin: ", line);
    TRY(block.label.AssignString(begin.label));

    if (!NextLine()) return kFailed;
    if (!IsBase64Line(line) && !Contains(line, ':')) return Refuse("Invalid PEM line: ", line);
    TRY(ReadHeaders(block.headers));
    TRY(ReadBody(block.body));
    return ReadBoundary(line, "END ") == begin ? kOk : Refuse("Invalid end: ", line);
  }

 private:
  bool NextLine() {
    const bool more = !rest.empty();
    line = Trimmed(ReadTextLine(rest), " ");
    return more;
  }

  Status ReadHeaders(ByteBuffer& headers) {
    while (!line.empty() && (headers.EndsWith("\\") || !IsBase64Line(line))) {
      TRY(headers.AppendAll({headers.IsEmpty() ? "" : "\r\n", line}));
      if (!NextLine()) return kFailed;
    }
    return kOk;
  }

  Status ReadBody(ByteBuffer& body) {
    while (IsBase64Line(line)) {
      TRY(body.AppendString(line));
      if (!NextLine()) return kFailed;
    }
    return Base64DecodeInPlace(body).Ok() ? kOk : Refuse("Failed to Base64 decode body: ", body.Text());
  }

  Status Refuse(std::string_view reason, std::string_view subject) {
    TRY(errorText.AssignAll({reason, subject}));
    return kFailed;
  }

  std::string_view rest;
  std::string_view line;
  ByteBufferBase& errorText;
};

Status AppendBlock(ByteBufferBase& out, std::string_view label, ByteView bytes) {
  TRY(out.AppendAll({"-----BEGIN ", label, "-----\r\n"}));
  TRY(AppendBase64(out, bytes, {.lineLength = kLineLength}));
  return out.AppendAll({"\r\n-----END ", label, "-----\r\n"});
}

}  // namespace

Status PemEncode(ByteBufferBase& out, std::string_view label, ByteView bytes) {
  const Status status = AppendBlock(out, label, bytes);
  if (status.Failed()) out.Clear();
  return status;
}

Status PemEncodeToBuffer(ByteView bytes, std::string_view label, ByteBufferBase& out) {
  SecureByteBuffer text;
  TRY(PemEncode(text, label, bytes));
  return out.Assign(text);
}

Status PemDecode(std::string_view text, PemBlockList& blocks, ByteBufferBase& errorText) {
  Status outcome = kFailed;
  for (BlockReader reader(text, errorText); reader.FindBlock(); outcome = kOk) {
    auto block = MakeUnique<PemBlock>();
    const Status status = block ? reader.ReadBlock(*block) : kOutOfMemory;
    if (status == kFailed) break;
    TRY(status);
    TRY(blocks.Append(std::move(block)));
  }
  return outcome;
}

Status ParsePemHeaders(std::string_view headers, PackedStringList& namesAndValues) {
  while (headers.find(':', 1) != kNotFound) {
    const SplitText header = SplitAtChar(headers, ':');
    headers = header.after;
    ByteBuffer value;
    TRY(value.AssignString(ReadTextLine(headers)));
    while (value.EndsWith("\\") && !headers.empty()) {
      value.DropLast();
      TRY(value.AppendString(ReadTextLine(headers)));
    }
    TRY(namesAndValues.AppendString(Trimmed(header.before, " ")));
    TRY(namesAndValues.AppendString(Trimmed(value.Text(), " ")));
  }
  return kOk;
}

std::string_view FindPemHeader(const PackedStringList& namesAndValues, std::string_view name) {
  for (size_t i = 0; i < namesAndValues.Count(); i += 2) {
    if (namesAndValues.At(i) == name) return namesAndValues.At(i + 1);
  }
  return {};
}

std::string_view ReadTextLine(std::string_view& text) {
  const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
  text.remove_prefix(line.size());
  text = TextFrom(text, text.starts_with("\r\n") ? 2 : 1);
  return line;
}

bool IsBase64Line(std::string_view line) {
  const std::string_view digits = TrimmedBack(line, "=");
  return line.size() - digits.size() <= 2 && std::all_of(digits.begin(), digits.end(), [](char c) {
           return IsAsciiLetter(c) || IsDigit(c) || c == '+' || c == '/';
         });
}

}  // namespace tamble
