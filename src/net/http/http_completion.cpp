// Turning an answer into the action's result, or into another request: a login or a redirect.

#include "net/http/http.h"

namespace tamble {
namespace {

constexpr int32_t kMaxNegotiateAttempts = 5;

}  // namespace

Status HTTP::FinishRequest(Status outcome) {
  TRY(CheckInterrupt());
  if (outcome == kWaitFailed || StatusLine.IsEmpty()) return outcome;
  LogAtLevel(kSteps, {"Transfer Complete"});
  LogAtLevel(kSummary, {"Response: ", StatusLine, ", ", BytesTransferred, " Bytes Transferred"});
  if (KeepAlive && AnnouncesClose()) {
    LogAtLevel(kSummary, {"Received header 'Connection: close', waiting for the connection to close."});
    DropConnection();
  }

  if (IsSuccess() && outcome.Ok() && exchange.bodyHeldBack) {
    logins.bodyIsDue = true;
    return TryAgain(run.action);
  }
  if (IsSuccess() || IsAskedForSwitch()) return outcome;
  if (StatusCode == kUnauthorized && NeedsChallenge(AuthScheme)) return AnswerServerChallenge();
  if (StatusCode == kProxyAuthenticationRequired && NeedsChallenge(ProxyAuthScheme)) return AnswerProxyChallenge();
  return MayFollowRedirect(*this) ? FollowRedirect(*this) : SetStatusError();
}

Status HTTP::SetStatusError(Status code, const ResponseHead* answer) {
  const ResponseHead& head = answer != nullptr ? *answer : *this;
  const std::string_view prefix = head.StatusCode == kProxyAuthenticationRequired ? "Proxy error: " : "";
  const ByteBuffer20& reason = head.reasonPhrase;
  // Without a reason phrase, the blank before the full stop deliberately stays.
  return SetError(code,
                  {prefix, "HTTP protocol error. ", head.StatusCode, ' ', reason, reason.EndsWith(".") ? "" : "."});
}

Status HTTP::TryAgain(HttpAction action) {
  run.action = action;
  run.again = true;
  return CheckInterrupt();
}

Status HTTP::AnswerServerChallenge() {
  if (AuthenticatesConnection(AuthScheme) && logins.loginBarred) return SetStatusError();
  const bool continues = AuthScheme == HttpAuthScheme::kNegotiate && !logins.serverChallenge.IsEmpty();
  if (logins.serverAttempts >= (continues ? kMaxNegotiateAttempts : 1) || !CanSend(run.action)) {
    logins.serverAttempts = 0;
    return SetStatusError();
  }
  if (RefusedToLogInAgain()) {
    DropConnection();
  } else {
    ++logins.serverAttempts;
  }
  TRY(BuildAuthorization(true));
  logins.serverChallenge.Clear();
  return TryAgain(run.action);
}

/// Some servers take only one NTLM login on a connection, and answer the start of another without a challenge.
/// A connection that has just been logged in to a proxy is not given up for that.
bool HTTP::RefusedToLogInAgain() const {
  const bool isFirstTry = exchange.connectionWasKept && logins.serverAttempts == 0 && logins.proxyAttempts == 0;
  return isFirstTry && LogsInConnection() && !logins.hasKerberosToken && logins.serverChallenge.IsEmpty();
}

Status HTTP::AnswerProxyChallenge() {
  if (logins.proxyAttempts >= 1) {
    logins.proxyAttempts = 0;
    return SetStatusError(kHttpProxyAuthenticationFailed);
  }
  if (!CanSend(run.action)) return SetStatusError();
  ++logins.proxyAttempts;
  TRY(BuildProxyAuthorization(true));
  logins.proxyChallenge.Clear();
  return TryAgain(run.action);
}

bool HTTP::MayFollowRedirect(const ResponseHead& answer) const {
  if (FollowRedirects == RedirectPolicy::kNever) return false;
  if (!answer.IsRedirection() || answer.StatusCode == kNotModified || answer.StatusCode == kUseProxy) return false;
  const bool changesResource = run.action == HttpAction::kPut || run.action == HttpAction::kDelete;
  return (!changesResource || FollowRedirects == RedirectPolicy::kAlways) && CanSend(ActionAfterRedirect(answer));
}

/// A POST deliberately stays one on 301, and on 302 unless the caller says otherwise.
HttpAction HTTP::ActionAfterRedirect(const ResponseHead& answer) const {
  const bool submits = run.action == HttpAction::kPost || run.action == HttpAction::kPatch;
  const int32_t status = answer.StatusCode;
  const bool pointsToResult = status == kSeeOther || (status == kFound && GetOn302Redirect);
  return submits && pointsToResult ? HttpAction::kGet : run.action;
}

Status HTTP::FollowRedirect(const ResponseHead& answer) {
  if (Location.IsEmpty()) {
    return SetError(kHttpProtocolError, "HTTP protocol error. Expected header 'redirectlocation' was not found.");
  }
  if (exchange.locationsDisagree) {
    return SetError(kHttpProtocolError, "HTTP protocol error. The response has Location headers that disagree.");
  }
  ByteBuffer20 scheme;
  TRY(scheme.AssignBuffer(URLScheme));
  TRY(SetURL(Location.Text(), true));
  bool accept = FollowRedirects == RedirectPolicy::kAlways ||
                (FollowRedirects == RedirectPolicy::kSameScheme && URLScheme.EqualsIgnoreCase(scheme.Text()));
  Raise(&HttpEventSink::OnRedirect, Location.Text(), accept);
  const HttpAction next = ActionAfterRedirect(answer);
  if (!accept || !CanSend(next)) return SetStatusError(kHttpProtocolError, &answer);

  if (next != run.action) {
    ExternalStream* stream = std::exchange(UploadStream, nullptr);
    if (stream != nullptr && CloseStreamAfterTransfer && !body.HasReadStream()) stream->Close();
    if (!HTTPMethod.EqualsIgnoreCase("GET")) HTTPMethod.Clear();
  }
  return TryAgain(next);
}

}  // namespace tamble
