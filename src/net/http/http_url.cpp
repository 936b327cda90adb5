// Turning the component to a new URL, the caller's or a redirect's.

#include "framework/idna.h"
#include "net/http/http.h"

namespace tamble {

Status HTTP::SetURL(std::string_view url, bool isRedirect) {
  if (url.empty()) {
    ClearURL();
    return kOk;
  }
  Status status = isRedirect ? UseUpRedirect(url) : kOk;
  if (status.Ok()) status = URL.AssignString(url);
  ResolvedUrl target;
  if (status.Ok()) status = ResolveTarget(URL.Text(), isRedirect, target);
  if (status.Ok()) status = TurnTo(target, isRedirect);
  if (status.Failed()) DropConnection();
  return status;
}

void HTTP::ClearURL() {
  URL.Clear();
  static_cast<UrlParts&>(*this) = {};
  URLScheme.AssignString(kHttpScheme).Ignore();  // It fits the inline storage.
  User.Clear();
  Password.Clear();
  urlUser.Clear();
  urlPassword.Clear();
  credentialsWithheld = false;
  UseIPv6ForLiteral(false);
}

Status HTTP::UseUpRedirect(std::string_view location) {
  if (!AllowIdenticalRedirectURL && URL.Equals(location)) {
    // The two blanks are deliberate.
    return SetError(kHttpProtocolError, "Attempting to redirect to identical URL.  Aborting connection.");
  }
  if (redirectsLeft <= 0) return SetError(kHttpTooManyRedirects, "There were too many redirects.");
  --redirectsLeft;
  return kOk;
}

Status HTTP::ResolveTarget(std::string_view text, bool isRedirect, ResolvedUrl& out) const {
  const UrlOptions options{.relative = isRedirect,
                           .encodePath = isRedirect ? EncodeRedirectLocation : EncodeURL,
                           .encodeQuery = EncodeQueryString};
  TRY(ResolveURL(text, *this, options, out));
  if (!UseIDNs || out.URLServer.IsAscii()) return kOk;
  const ByteBuffer20 international = std::exchange(out.URLServer, {});
  return AppendIdnHost(out.URLServer, international.Text());
}

Status HTTP::TurnTo(ResolvedUrl& target, bool isRedirect) {
  const bool loginBarred = isRedirect && RedirectBarsLogin(target);
  const bool sameServer = target.HasOriginOf(*this);
  if (!sameServer) DropConnection();
  if (!sameServer || !ReuseDigest) serverDigest = {};
  proxyDigest = {};
  if (!isRedirect) {
    redirectsLeft = MaxRedirectAttempts;
    if (!target.HasHostAndPortOf(*this) && !DontClearCookiesOnUrlChange) Cookies.RemoveUnkept();
  }
  TRY(TakeCredentials(target, isRedirect));
  static_cast<UrlParts&>(*this) = std::move(static_cast<UrlParts&>(target));
  UseIPv6ForLiteral(HasIPv6Host());
  logins = {.loginBarred = loginBarred};
  TRY(SettleProxyForUrl());
  TRY(BuildAuthorization(true));
  return BuildProxyAuthorization(false);
}

Status HTTP::TakeCredentials(ResolvedUrl& target, bool isRedirect) {
  const bool leavesServer = !target.SharesCredentialsWith(*this);
  credentialsWithheld = isRedirect && (credentialsWithheld || leavesServer);
  const bool isCallersLogin = !User.Equals(urlUser.View()) || !Password.Equals(urlPassword.View());
  const bool keepsLogin =
      isRedirect ? FollowRedirects == RedirectPolicy::kAlways && !leavesServer : isCallersLogin || !leavesServer;
  if (keepsLogin && !target.HasUserPart()) return kOk;
  urlUser = std::move(target.user);
  urlPassword = std::move(target.password);
  TRY(Password.AssignBuffer(urlPassword));
  return User.AssignBuffer(urlUser);
}

void HTTP::UseIPv6ForLiteral(bool use) {
  if (std::exchange(ipv6ForLiteral, false)) UseIPv6 = FamilyMode == AddressFamilyMode::kIPv6;
  if (use && !UseIPv6) ipv6ForLiteral = UseIPv6 = true;
}

}  // namespace tamble
