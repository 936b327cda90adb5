#include "net/http/response_head.h"

#include "net/http/status_reason.h"

namespace tamble {
namespace {

/// One decimal number, or a list of equal ones (RFC 9110, 8.6). Anything else, a number too large for 64 bits
/// included, is kInvalidLength.
int64_t ParseContentLength(std::string_view value) {
  int64_t length = ResponseHead::kUnknownLength;
  for (SplitText next{.after = value, .found = true}; next.found;) {
    next = SplitAtChar(next.after, ',');
    const std::optional<int64_t> element = ParseDecimal(Trimmed(next.before, " \t"));
    if (!element || (length >= 0 && *element != length)) return ResponseHead::kInvalidLength;
    length = *element;
  }
  return length;
}

}  // namespace

Status ResponseHead::SetStatusLine(std::string_view line) {
  const SplitText version = SplitAtChar(line, ' ');
  const SplitText number = SplitAtChar(version.after, ' ');
  StatusCode = ParseInt(number.before);
  TRY(responseVersion.AssignString(version.before));
  TRY(reasonPhrase.AssignString(number.after));
  return StatusLine.AssignString(line);
}

Status ResponseHead::SetStatus(std::string_view version, std::string_view number) {
  StatusCode = ParseInt(number);
  TRY(responseVersion.AssignString(version));
  TRY(reasonPhrase.AssignString(StatusReasonText(StatusCode)));
  return StatusLine.AssignAll({"HTTP/", version, ' ', number, ' ', reasonPhrase});
}

Status ResponseHead::AddField(std::string_view name, std::string_view value) {
  TRY(ResponseHeaders.Add(name, value));
  const std::string_view word = Trimmed(value);
  if (EqualsIgnoreCase(name, "Content-Type")) return responseContentType.AssignString(value);
  if (EqualsIgnoreCase(name, "Content-Length")) {
    const int64_t length = ParseContentLength(word);
    const bool agrees = announcedLength == kUnknownLength || announcedLength == length;
    announcedLength = agrees ? length : kInvalidLength;
  }
  // Deliberately the whole value: "gzip, chunked" is not taken as chunked.
  if (EqualsIgnoreCase(name, "Transfer-Encoding") && EqualsIgnoreCase(word, "chunked")) isChunked = true;
  if (EqualsIgnoreCase(name, "Content-Encoding")) {
    if (EqualsIgnoreCase(word, "gzip")) contentCoding = ContentCoding::kGzip;
    if (EqualsIgnoreCase(word, "deflate")) contentCoding = ContentCoding::kDeflate;
  }
  contentLength = isChunked || announcedLength < 0 ? kUnknownLength : announcedLength;
  return kOk;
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
