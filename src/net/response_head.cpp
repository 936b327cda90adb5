#include "net/response_head.h"

#include <algorithm>

#include "framework/table_lookup.h"
#include "net/status_reason.h"

namespace tamble {

// A lenient reader would take "4294967496" for 200, or "099" for 99.
std::optional<int32_t> ParseStatusCode(std::string_view text) {
  constexpr size_t kDigits = 3;
  constexpr int64_t kLeast = 100;
  constexpr int64_t kMost = 599;
  const std::optional<int64_t> code = text.size() == kDigits ? ParseDecimal(text) : std::nullopt;
  return code && *code >= kLeast && *code <= kMost ? std::optional(static_cast<int32_t>(*code)) : std::nullopt;
}

std::optional<int64_t> ParseContentLength(std::string_view value) {
  std::optional<int64_t> length;
  for (SplitText next{.after = value, .found = true}; next.found;) {
    next = SplitAtChar(next.after, ',');
    const std::optional<int64_t> element = ParseDecimal(Trimmed(next.before, " \t"));
    if (!element || (length && *element != *length)) return std::nullopt;
    length = element;
  }
  return length;
}

void BlankOutBreaks(MutableByteView line) {
  std::replace_if(
      line.begin(), line.end(), [](uint8_t byte) { return byte == '\r' || byte == '\0'; }, ' ');
}

namespace {

using Framing = ResponseHead::Framing;

Framing FramingNamed(std::string_view name) {
  if (EqualsIgnoreCase(name, "Content-Length")) return Framing::kLength;
  if (EqualsIgnoreCase(name, "Transfer-Encoding")) return Framing::kTransferCodings;
  return EqualsIgnoreCase(name, "Content-Encoding") ? Framing::kContentCodings : Framing::kNone;
}

struct CodingName {
  std::string_view name;
  BodyCoding coding;
};

// RFC 9110, 8.4.1: "x-gzip" is another name for gzip.
constexpr CodingName kCodingNames[] = {
    {"gzip", BodyCoding::kGzip},
    {"x-gzip", BodyCoding::kGzip},
    {"deflate", BodyCoding::kDeflate},
    {"chunked", BodyCoding::kChunked},
};

}  // namespace

void CodingList::Add(std::string_view value, CodingField field) {
  isPresent = true;
  for (SplitText next{.after = value, .found = true}; next.found;) {
    next = SplitAtChar(next.after, ',');
    const std::string_view name = Trimmed(next.before, " \t");
    if (name.empty() || EqualsIgnoreCase(name, "identity")) continue;
    const CodingName* known =
        FindRowIf(kCodingNames, [&](const CodingName& entry) { return EqualsIgnoreCase(name, entry.name); });
    const bool refused =
        known == nullptr || (field == CodingField::kContentEncoding && known->coding == BodyCoding::kChunked);
    if (refused || count == kMaxCodings) {
      undecodable = true;
    } else {
      codings[count++] = known->coding;
    }
  }
}

Status ResponseHead::SetStatusLine(std::string_view line) {
  const SplitText version = SplitAtChar(line, ' ');
  const SplitText number = SplitAtChar(version.after, ' ');
  StatusCode = ParseStatusCode(number.before).value_or(0);
  TRY(responseVersion.AssignString(version.before));
  TRY(reasonPhrase.AssignString(number.after));
  return StatusLine.AssignString(line);
}

Status ResponseHead::SetStatus(std::string_view version, std::string_view number) {
  StatusCode = ParseStatusCode(number).value_or(0);
  TRY(responseVersion.AssignString(version));
  TRY(reasonPhrase.AssignString(StatusReasonText(StatusCode)));
  return StatusLine.AssignAll({"HTTP/", version, ' ', number, ' ', reasonPhrase});
}

Status ResponseHead::AddField(std::string_view name, std::string_view value) {
  if (const Framing framing = AmbiguousFraming(name, value); framing != Framing::kNone) RefuseFraming(framing);
  TRY(ResponseHeaders.Add(name, value));
  const std::string_view word = Trimmed(value);
  if (EqualsIgnoreCase(name, "Content-Type")) return responseContentType.AssignString(value);
  if (EqualsIgnoreCase(name, "Content-Length")) {
    const std::optional<int64_t> length = ParseContentLength(word);
    const bool agrees = length && (announcedLength == kUnknownLength || announcedLength == *length);
    announcedLength = agrees ? *length : kInvalidLength;
  }
  if (EqualsIgnoreCase(name, "Transfer-Encoding")) AddTransferCodings(word);
  if (EqualsIgnoreCase(name, "Content-Encoding")) contentCodings.Add(word, CodingField::kContentEncoding);
  contentLength = HasTransferEncoding() || announcedLength < 0 ? kUnknownLength : announcedLength;
  return kOk;
}

/// A proxy on the way takes a blank before the colon away, and reads a folded line as part of the field before it
/// (RFC 9112, 5.1 and 5.2). A framing field in such a form would frame the body one way for it and another for us,
/// so it frames nothing.
Framing ResponseHead::AmbiguousFraming(std::string_view name, std::string_view value) const {
  const bool isFold = name.empty();
  if (isFold && ResponseHeaders.Count() == 0) return Framing::kNone;
  const std::string_view field = isFold ? ResponseHeaders.NameAt(ResponseHeaders.Count() - 1) : name;
  const std::string_view trimmed = TrimmedBack(field, " \t");
  const Framing framing = FramingNamed(trimmed);
  const bool isAmbiguous = isFold ? !Trimmed(value).empty() : trimmed.size() != field.size();
  return isAmbiguous ? framing : Framing::kNone;
}

void ResponseHead::RefuseFraming(Framing framing) {
  if (framing == Framing::kLength) announcedLength = kInvalidLength;
  if (framing == Framing::kTransferCodings) transferCodings.undecodable = true;
  if (framing == Framing::kContentCodings) contentCodings.undecodable = true;
}

void ResponseHead::AddTransferCodings(std::string_view value) {
  transferCodings.Add(value, CodingField::kTransferEncoding);
  const std::span<const BodyCoding> codings = transferCodings.Codings();
  isChunked = !codings.empty() && codings.back() == BodyCoding::kChunked;
}

std::span<const BodyCoding> ResponseHead::TransferCodingsInBody() const {
  return transferCodings.Codings().first(transferCodings.count - (isChunked ? 1 : 0));
}

/// Chunked framing applied anywhere but last would be left in the body (RFC 9112, 6.1).
bool ResponseHead::HasDecodableFraming() const {
  const std::span<const BodyCoding> inBody = TransferCodingsInBody();
  return !transferCodings.undecodable && std::find(inBody.begin(), inBody.end(), BodyCoding::kChunked) == inBody.end();
}

bool ResponseHead::HasBody(std::string_view requestMethod) const {
  // A tunnel begins behind the head of a success (RFC 9110, 9.3.6).
  if (requestMethod == "CONNECT" && IsSuccess()) return false;
  return requestMethod != "HEAD" && StatusCode != kNoContent && StatusCode != kNotModified &&
         StatusCode != kSwitchingProtocols;
}

bool ResponseHead::AnnouncesClose() const {
  return EqualsIgnoreCase(Trimmed(ResponseHeaders.ValueOf("Connection")), "close");
}

}  // namespace tamble
