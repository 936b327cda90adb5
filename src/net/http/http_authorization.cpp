// The values of Authorization and Proxy-Authorization, and the challenges that they answer.

#include "auth/negotiate_token.h"
#include "framework/base64.h"
#include "net/http/http.h"
#include "net/log_masking.h"

namespace tamble {
namespace {

constexpr std::string_view kSchemeNames[] = {"Basic",     "Digest", "Proprietary", "None",  "NTLM",
                                             "Negotiate", "OAuth",  "Automatic",   "Values"};

/// RFC 7617.
Status AssignBasic(const ByteBuffer& user, const ByteBuffer& password, ByteBuffer& out) {
  SecureByteBuffer login;
  TRY(login.AssignAll({user, ':', password}));
  TRY(out.AssignString("Basic "));
  return AppendBase64(out, login);
}

}  // namespace

std::string_view HTTP::AuthSchemeName(HttpAuthScheme scheme) {
  const auto index = static_cast<size_t>(scheme);
  return index < std::size(kSchemeNames) ? kSchemeNames[index] : "";
}

/// These log in a connection, not a request, and may do so as the current user.
bool HTTP::AuthenticatesConnection(HttpAuthScheme scheme) {
  return scheme == HttpAuthScheme::kNtlm || scheme == HttpAuthScheme::kNegotiate;
}

bool HTTP::NeedsChallenge(HttpAuthScheme scheme) {
  return scheme == HttpAuthScheme::kDigest || AuthenticatesConnection(scheme);
}

bool HTTP::HasCallersAuthorization() const {
  return AuthScheme == HttpAuthScheme::kProprietary || AuthScheme == HttpAuthScheme::kOAuth;
}

/// Where a login is missing or partial, NTLM and Negotiate turn to the logged-on user's or to the keytab. A server must
/// not call those up by a redirect: neither for another server, nor in place of a login that the redirect drops.
bool HTTP::RedirectBarsLogin(const ResolvedUrl& target) const {
  if (target.HasUserPart()) return target.user.IsEmpty() || target.password.IsEmpty() || kerberos.GetKeytab().HasFile();
  const bool dropsLogin = FollowRedirects != RedirectPolicy::kAlways && (!User.IsEmpty() || !Password.IsEmpty());
  return logins.loginBarred || dropsLogin || !target.SharesCredentialsWith(*this);
}

bool HTTP::LogsInConnection() const { return AuthenticatesConnection(AuthScheme) && !logins.loginBarred; }

/// The first request of these handshakes is sure to be refused, so its body would be sent for nothing.
bool HTTP::HoldsBodyBack() const {
  if (!PostDataAfterNegotiate || logins.bodyIsDue || run.asynchronous) return false;
  if (ProxyAuthScheme == HttpAuthScheme::kNtlm && route == Route::kPlainProxy && logins.proxyAttempts == 0) {
    return true;
  }
  return LogsInConnection() && logins.serverAttempts == 0 && !logins.hasKerberosToken;
}

void HTTP::SetAuthScheme(HttpAuthScheme scheme) {
  logins.serverChallenge.Clear();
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
  logins.proxyChallenge.Clear();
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
  logins.hasKerberosToken = false;
  if (HasCallersAuthorization()) return kOk;
  Authorization.Clear();
  const bool hasLogin =
      AuthenticatesConnection(AuthScheme) ? LogsInConnection() : !User.IsEmpty() || !Password.IsEmpty();
  if (hasLogin && (AuthScheme == HttpAuthScheme::kBasic || NeedsChallenge(AuthScheme))) {
    if (log) LogAtLevel(kSteps, {"AuthScheme: ", AuthSchemeName(AuthScheme)});
    if (AuthScheme == HttpAuthScheme::kBasic) TRY(AssignBasic(User, Password, Authorization));
    if (AuthScheme == HttpAuthScheme::kDigest) TRY(BuildDigest(serverDigest));
    if (AuthenticatesConnection(AuthScheme)) TRY(BuildServerToken(log));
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
  if (isBasic && ProxyUser.IsEmpty() && ProxyPassword.IsEmpty()) return kOk;
  if (isBasic) TRY(AssignBasic(ProxyUser, ProxyPassword, ProxyAuthorization));
  if (ProxyAuthScheme == HttpAuthScheme::kDigest) TRY(BuildDigest(proxyDigest));
  if (ProxyAuthScheme == HttpAuthScheme::kNtlm) TRY(BuildProxyToken());
  if (!log) return kOk;
  LogAuthorization(ProxyAuthorization.Text());
  LogAtLevel(kSteps, {"Authenticating to Proxy: Server '", ProxyServer, "' on port ", ProxyPort, " with AuthScheme ",
                      name, ". User:'", ProxyUser, "', Password:'", MaskedPassword(ProxyPassword.Text()), '\''});
  return kOk;
}

Status HTTP::BuildServerToken(bool log) {
  const bool negotiates = AuthScheme == HttpAuthScheme::kNegotiate;
  const std::string_view scheme = AuthSchemeName(AuthScheme);
  ByteBuffer target;
  const bool isNamed = negotiates && !auth.KerberosSPN.IsEmpty();
  TRY(isNamed ? target.AssignBuffer(auth.KerberosSPN) : target.AssignAll({negotiates ? "HTTP/" : "", URLServer}));

  if (negotiates && (UseInternalKerberos || kerberos.GetKeytab().HasFile())) return BuildKerberosToken(target.Text());
  const std::string_view challenge = logins.serverChallenge.Text();
  SecureByteBuffer token;
  TRY(GetAuthToken(serverNtlm, {scheme, target.Text(), User.Text(), Password.Text(), challenge}, token));
  if (log) LogAtLevel(kSteps, {serverNtlm.TraceText()});
  logins.hasKerberosToken = negotiates && challenge.empty() && IsKerberosNegotiateToken(token.Text());
  return Authorization.AssignAll({scheme, ' ', token});
}

Status HTTP::BuildKerberosToken(std::string_view service) {
  if (!kerberos.GetKeytab().HasFile()) TRY(kerberos.password.Assign(Password));
  TRY(kerberos.spn.AssignString(service));
  TRY(kerberos.SetUser(User.Text()));
  TRY(FromKerberos(kerberos.SetRemoteHost(KerberosKDC.IsEmpty() ? URLServer.Text() : KerberosKDC.Text())));
  kerberos.encodeAuthToken = true;
  kerberos.FollowOwnersTimeout();

  std::string_view token;
  TRY(FromKerberos(kerberos.AuthenticateWithRetries()));
  TRY(kerberos.GetAuthToken(token));
  logins.hasKerberosToken = IsKerberosNegotiateToken(token);
  return Authorization.AssignAll({"Negotiate ", token});
}

Status HTTP::BuildProxyToken() {
  const std::string_view scheme = AuthSchemeName(ProxyAuthScheme);
  const std::string_view challenge = logins.proxyChallenge.Text();
  SecureByteBuffer token;
  TRY(GetAuthToken(proxyNtlm, {scheme, ProxyServer.Text(), ProxyUser.Text(), ProxyPassword.Text(), challenge}, token));
  return ProxyAuthorization.AssignAll({scheme, ' ', token});
}

// A proxy is not told the algorithm, because some name none themselves and refuse our "md5".
Status HTTP::BuildDigest(DigestLogin& login) {
  const bool forServer = &login == &serverDigest;
  DigestAuth& digest = login.record;
  TRY(forServer ? digest.SetCredentials(User.Text(), Password.Text())
                : digest.SetCredentials(ProxyUser.Text(), ProxyPassword.Text()));
  TRY(digest.SetRequest(currentMethod.Text(), URLPath.Text(),
                        HasRequestBody(run.action) ? PostData.View() : ByteView()));
  if (digest.BuildAuthorization(forServer ? Authorization : ProxyAuthorization, forServer).Failed()) {
    return SetError(kHttpProtocolError, digest.ErrorText());
  }
  return login.readyFor.AssignBuffer(currentMethod);
}

/// A Digest value is good for one request with one method: sent again, it would be taken for a replay.
Status HTTP::RenewDigests() {
  for (const auto& [scheme, login] : {std::pair{AuthScheme, &serverDigest}, {ProxyAuthScheme, &proxyDigest}}) {
    if (scheme == HttpAuthScheme::kDigest && !login->readyFor.Equals(currentMethod.Text())) TRY(BuildDigest(*login));
    login->readyFor.Clear();
  }
  return kOk;
}

Status HTTP::ReadServerChallenge(std::string_view value) {
  if (!HasCallersAuthorization()) Authorization.Clear();
  const SplitText challenge = SplitAtChar(value, ' ');
  if (EqualsIgnoreCase(challenge.before, "Digest")) return serverDigest.record.ParseChallenge(challenge.after);
  const bool isOurs =
      AuthenticatesConnection(AuthScheme) && EqualsIgnoreCase(challenge.before, AuthSchemeName(AuthScheme));
  return isOurs ? logins.serverChallenge.AssignString(challenge.after) : kOk;
}

Status HTTP::ReadProxyChallenge(std::string_view value) {
  if (ProxyAuthScheme != HttpAuthScheme::kProprietary) ProxyAuthorization.Clear();
  const SplitText challenge = SplitAtChar(value, ' ');
  if (EqualsIgnoreCase(challenge.before, "Digest")) return proxyDigest.record.ParseChallenge(challenge.after);
  return challenge.before == "NTLM" ? logins.proxyChallenge.AssignString(challenge.after) : kOk;
}

void HTTP::LogAuthorization(std::string_view value) {
  SecureByteBuffer line;
  if (Logs(kSteps) && line.AssignAll({"Authorization: ", value}).Ok()) LogHeaders(kSteps, line.Text());
}

}  // namespace tamble
