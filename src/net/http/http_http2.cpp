// Choosing HTTP/2 for a connection, and running a request over it.

#include "net/http/http.h"

namespace tamble {
namespace {

bool NamesHttp2(std::string_view protocols) {
  for (SplitText next{.after = protocols}; !next.after.empty();) {
    next = SplitAtChar(next.after, ',');
    if (EqualsIgnoreCase(Trimmed(next.before), "h2")) return true;
  }
  return false;
}

}  // namespace

Status HTTP::ChooseProtocol(bool& useHttp2) {
  useHttp2 = false;
  if (!HTTPVersion.Equals("2.0")) return kOk;
  if (!negotiatedProtocol.IsEmpty()) LogAtLevel(kSteps, {"Received ALPN: ", negotiatedProtocol});
  useHttp2 = NamesHttp2(negotiatedProtocol.Text());
  if (useHttp2) return kOk;
  if (!AllowHTTPFallback) {
    return SetError(kHttp2Unavailable, "Server does not support HTTP/2 and AllowHTTPFallback is False.");
  }
  if (!IsHttps()) return SetError(kHttp2Unavailable, "Plaintext URLs are not supported over HTTP/2.");
  RaiseSslStatus("Server does not support ALPN protocol h2. Falling back to HTTP/1.1");
  return NegotiatedHTTPVersion.AssignString("1.1");
}

Status HTTP::SendHttp2Request() {
  // Not built yet: the connection, its stream, and the turn to them in DataIn and JudgeClose.
  return SetError(kHttpNotImplemented, "HTTP/2 is not implemented.");
}

}  // namespace tamble
