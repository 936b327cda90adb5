#include "net/http/response_head.h"

#include <charconv>
#include <limits>

#include "net/http/status_reason.h"

namespace tamble {
namespace {

/// A length that is too large stays too large, so that the body counts as cut and not as short.
int64_t ParseContentLength(std::string_view text) {
  int64_t length = 0;
  const bool overflows = std::from_chars(text.begin(), text.end(), length).ec == std::errc::result_out_of_range;
  return overflows ? std::numeric_limits<int64_t>::max() : ParseInt64(text);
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
  if (EqualsIgnoreCase(name, "Content-Length")) contentLength = ParseContentLength(word);
  // Deliberately the whole value: "gzip, chunked" is not taken as chunked.
  if (EqualsIgnoreCase(name, "Transfer-Encoding") && EqualsIgnoreCase(word, "chunked")) isChunked = true;
  if (EqualsIgnoreCase(name, "Content-Encoding")) {
    if (EqualsIgnoreCase(word, "gzip")) contentCoding = ContentCoding::kGzip;
    if (EqualsIgnoreCase(word, "deflate")) contentCoding = ContentCoding::kDeflate;
  }
  if (isChunked) contentLength = kUnknownLength;
  return kOk;
}

bool ResponseHead::HasBody(std::string_view requestMethod) const {
  return requestMethod != "HEAD" && StatusCode != kNoContent && StatusCode != kNotModified &&
         StatusCode != kSwitchingProtocols;
}

bool ResponseHead::AnnouncesClose() const {
  return EqualsIgnoreCase(Trimmed(ResponseHeaders.ValueOf("Connection")), "close");
}

}  // namespace tamble
