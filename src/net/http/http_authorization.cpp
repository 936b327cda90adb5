// The values of Authorization and Proxy-Authorization, and the challenges that they answer.

#include "net/http/http.h"
#include "net/http/log_masking.h"

namespace tamble {
namespace {

constexpr std::string_view kSchemeNames[] = {"Basic",     "Digest", "Proprietary", "None",  "NTLM",
                                             "Negotiate", "OAuth",  "Automatic",   "Values"};

/// These log in a connection, not a request, and may do so as the current user.
bool AuthenticatesConnection(HttpAuthScheme scheme) {
  return scheme == HttpAuthScheme::kNtlm || scheme == HttpAuthScheme::kNegotiate;
}

/// RFC 7617.
Status AssignBasic(const ByteBuffer& user, const ByteBuffer& password, ByteBuffer& out) {
  SecureByteBuffer login;
  TRY(login.AssignAll({user, ':', password}));
  TRY(out.AssignString("Basic "));
  return out.AppendBase64(login);
}

}  // namespace

std::string_view HTTP::AuthSchemeName(HttpAuthScheme scheme) {
  const auto index = static_cast<size_t>(scheme);
  return index < std::size(kSchemeNames) ? kSchemeNames[index] : "";
}

bool HTTP::NeedsChallenge(HttpAuthScheme scheme) {
  return scheme == HttpAuthScheme::kDigest || AuthenticatesConnection(scheme);
}

bool HTTP::HasCallersAuthorization() const {
  return AuthScheme == HttpAuthScheme::kProprietary || AuthScheme == HttpAuthScheme::kOAuth;
}

/// The first request of these handshakes is sure to be refused, so its body would be sent for nothing.
bool HTTP::HoldsBodyBack() const {
  if (!PostDataAfterNegotiate || handshake.bodyIsDue || run.asynchronous) return false;
  if (ProxyAuthScheme == HttpAuthScheme::kNtlm && route == Route::kPlainProxy && handshake.proxyAttempts == 0) {
    return true;
  }
  return AuthenticatesConnection(AuthScheme) && handshake.serverAttempts == 0 && !handshake.hasKerberosToken;
}

void HTTP::SetAuthScheme(HttpAuthScheme scheme) {
  handshake.serverChallenge.Clear();
  if (std::exchange(AuthScheme, scheme) != scheme) {
    User.Clear();
    Password.Clear();
    Authorization.Clear();
  }
  if (AuthenticatesConnection(scheme)) KeepAlive = true;
}

Status HTTP::SetAuthorization(std::string_view value) {
  if (!HasCallersAuthorization()) AuthScheme = HttpAuthScheme::kProprietary;
  return Authorization.AssignString(value);
}

void HTTP::SetProxyAuthScheme(HttpAuthScheme scheme) {
  handshake.proxyChallenge.Clear();
  if (std::exchange(ProxyAuthScheme, scheme) != scheme) {
    ProxyAuthorization.Clear();
    if (scheme == HttpAuthScheme::kNone) {
      ProxyUser.Clear();
      ProxyPassword.Clear();
    }
  }
  if (scheme == HttpAuthScheme::kNtlm) KeepAlive = true;
}

Status HTTP::SetProxyUser(std::string_view user) {
  TRY(ProxyUser.AssignString(user));
  return BuildProxyAuthorization(false);
}

Status HTTP::SetProxyPassword(std::string_view password) {
  TRY(ProxyPassword.AssignString(password));
  return BuildProxyAuthorization(false);
}

Status HTTP::BuildAuthorization(bool log) {
  handshake.hasKerberosToken = false;
  if (HasCallersAuthorization()) return kOk;
  Authorization.Clear();
  const bool hasLogin = !User.IsEmpty() || !Password.IsEmpty() || AuthenticatesConnection(AuthScheme);
  if (hasLogin && (AuthScheme == HttpAuthScheme::kBasic || NeedsChallenge(AuthScheme))) {
    if (log) LogAtLevel(kSteps, {"AuthScheme: ", AuthSchemeName(AuthScheme)});
    // Not built yet: Digest, NTLM and Negotiate.
    if (NeedsChallenge(AuthScheme)) return SetError(kHttpNotImplemented, "This AuthScheme is not implemented.");
    TRY(AssignBasic(User, Password, Authorization));
  }
  if (log) LogAuthorization(Authorization.Text());
  return kOk;
}

Status HTTP::BuildProxyAuthorization(bool log) {
  if (ProxyAuthScheme == HttpAuthScheme::kProprietary) return kOk;
  ProxyAuthorization.Clear();
  // Negotiate deliberately has no value here: it is spoken only when a tunnel is set up.
  const bool isBasic = ProxyAuthScheme == HttpAuthScheme::kBasic;
  if (!isBasic && ProxyAuthScheme != HttpAuthScheme::kDigest && ProxyAuthScheme != HttpAuthScheme::kNtlm) return kOk;
  const std::string_view name = AuthSchemeName(ProxyAuthScheme);
  LogAtLevel(kSteps, {"Proxy AuthScheme: ", name});
  // Not built yet: Digest and NTLM.
  if (!isBasic) return SetError(kHttpNotImplemented, "This ProxyAuthScheme is not implemented.");
  if (ProxyUser.IsEmpty() && ProxyPassword.IsEmpty()) return kOk;
  TRY(AssignBasic(ProxyUser, ProxyPassword, ProxyAuthorization));
  if (!log) return kOk;
  LogAuthorization(ProxyAuthorization.Text());
  LogAtLevel(kSteps, {"Authenticating to Proxy: Server '", ProxyServer, "' on port ", ProxyPort, " with AuthScheme ",
                      name, ". User:'", ProxyUser, "', Password:'", MaskedPassword(ProxyPassword.Text()), '\''});
  return kOk;
}

Status HTTP::ReadServerChallenge(std::string_view value) {
  if (!HasCallersAuthorization()) Authorization.Clear();
  const SplitText challenge = SplitAtChar(value, ' ');
  // Not built yet: a Digest challenge.
  const bool isOurs =
      AuthenticatesConnection(AuthScheme) && EqualsIgnoreCase(challenge.before, AuthSchemeName(AuthScheme));
  return isOurs ? handshake.serverChallenge.AssignString(challenge.after) : kOk;
}

Status HTTP::ReadProxyChallenge(std::string_view value) {
  if (ProxyAuthScheme != HttpAuthScheme::kProprietary) ProxyAuthorization.Clear();
  const SplitText challenge = SplitAtChar(value, ' ');
  // Not built yet: a Digest challenge.
  return challenge.before == "NTLM" ? handshake.proxyChallenge.AssignString(challenge.after) : kOk;
}

void HTTP::LogAuthorization(std::string_view value) {
  SecureByteBuffer line;
  if (Logs(kSteps) && line.AssignAll({"Authorization: ", value}).Ok()) LogHeaders(kSteps, line.Text());
}

}  // namespace tamble
