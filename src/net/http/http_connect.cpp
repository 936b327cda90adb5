// Opening, reusing and closing the connection: directly, to a proxy, or through a proxy's tunnel.

#include "net/http/http.h"
#include "net/kept_error.h"
#include "net/log_masking.h"
#include "net/proxy/internet_settings.h"
#include "net/proxy_exceptions.h"

namespace tamble {
namespace {

/// kNone for a scheme that no tunnel speaks.
FirewallType TunnelTypeFor(HttpAuthScheme scheme) {
  switch (scheme) {
    case HttpAuthScheme::kBasic:
    case HttpAuthScheme::kNone: return FirewallType::kHttp;
    case HttpAuthScheme::kDigest: return FirewallType::kHttpDigest;
    case HttpAuthScheme::kNtlm: return FirewallType::kHttpNtlm;
    case HttpAuthScheme::kNegotiate: return FirewallType::kHttpNegotiate;
    default: return FirewallType::kNone;
  }
}

Status AppendVia(std::string_view host, int32_t port, ByteBuffer& out) {
  return out.AppendAll({" via proxy server '", host, ':', port, '\''});
}

Status AppendLogin(std::string_view user, std::string_view password, std::string_view scheme, ByteBuffer& out) {
  return out.AppendAll({" with credentials '", user, '\\', MaskedPassword(password), "' (", scheme, ')'});
}

}  // namespace

Status HTTP::ConnectForRequest() {
  TRY(CheckTarget());
  TRY(PrepareTransport(ChooseRoute()));
  LogAtLevel(kSteps, {"HTTP Method: ", currentMethod});
  LogAtLevel(kSteps, {"HTTP Version: ", HTTPVersion});
  if (Logs(kSummary)) LogRequestSummary().Ignore();
  TRY(CheckInterrupt());
  receivedData.Clear();
  exchange.connectionWasKept = IsConnected();
  if (exchange.connectionWasKept) {
    SetAcceptData(true);
    return kOk;
  }

  negotiatedProtocol.Clear();
  http2.Reset();
  if (run.asynchronous) return SslTransport::SetConnected(true);
  exchange.busySending = true;
  const Status status = BlockingConnect();
  exchange.busySending = false;
  return status;
}

bool HTTP::IsProxyBypassedForUrl() const {
  if (useSystemProxy && IsProxyBypassed(URLServer.Text(), URLPort, URLScheme.Text())) return true;
  return ProxyExceptionMatch(ProxyExceptionsList.Text(), URLServer.Text(), URLPort, URLScheme.Text());
}

HTTP::Route HTTP::ChooseRoute() const {
  if (ProxyServer.IsEmpty() || IsProxyBypassedForUrl()) return Route::kDirect;
  const bool tunnels = ProxySSL == ProxySslMode::kTunnel || (ProxySSL == ProxySslMode::kAutomatic && IsHttps());
  return tunnels ? Route::kTunnel : Route::kPlainProxy;
}

Status HTTP::CheckTarget() {
  if (URLServer.IsEmpty() || HasBlankOrControl(URLServer.Text())) {
    return SetError(kHttpNoServer, "No server specified in URL");
  }
  // A plain proxy may know other schemes.
  const bool isLeftToProxy = ChooseRoute() == Route::kPlainProxy && !HasBlankOrControl(URLScheme.Text());
  if (IsPlainHttp() || IsHttps() || isLeftToProxy) return kOk;
  return SetError(kHttpInvalidScheme, {"Specified URLScheme (", URLScheme, ") is invalid."});
}

Status HTTP::PrepareTransport(Route chosen) {
  const bool toProxy = chosen == Route::kPlainProxy;
  const bool secure = toProxy ? ProxySSL == ProxySslMode::kAlways : IsHttps();
  if (chosen != route || secure != IsSSLEnabled()) DropConnection();
  if (http2.IsPrefaceSent() && (http2.IsSpent() || !SpeaksHttp2())) DropConnection();

  // The firewall comes first, because with one the transport leaves the server's name for it to resolve.
  if (chosen == Route::kTunnel) {
    TRY(SetUpTunnel());
  } else if (toProxy || (useSystemProxy ? IsProxyBypassedForUrl() : route == Route::kTunnel)) {
    // The system's firewall is chosen anew for each URL, and the transport would not see a bypass by scheme.
    firewall.SetType(FirewallType::kNone);
  }
  route = chosen;
  UseIPv6ForLiteral(!toProxy && HasIPv6Host());
  TRY(SetTargetPort(toProxy ? ProxyPort : URLPort));
  TRY(SetTargetHost(toProxy ? ProxyServer.Text() : URLServer.Text()));

  if (const Status status = SetSSLEnabled(secure); status.Failed()) {
    return SetError(status, {"Cannot enable SSL", ErrorText().empty() ? "." : ": ", ErrorText()});
  }
  return SetEndOfLine({});  // The reader finds the lines itself.
}

Status HTTP::SetUpTunnel() {
  const FirewallType type = TunnelTypeFor(ProxyAuthScheme);
  if (type == FirewallType::kNone) return SetError(kHttpInvalidScheme, "Unknown proxy authentication scheme.");
  if (firewall.Host() != ProxyServer.Text() || firewall.Port() != ProxyPort) DropConnection();
  if (HasSocket()) return kOk;
  route = Route::kTunnel;
  firewall.SetType(type);
  TRY(firewall.SetPort(ProxyPort));
  TRY(firewall.SetUser(ProxyUser.Text()));
  TRY(firewall.SetPassword(ProxyPassword.Text()));
  return firewall.SetHost(ProxyServer.Text());
}

Status HTTP::SetTargetHost(std::string_view host) {
  if (!EqualsIgnoreCase(host, RemoteHostName())) DropConnection();
  return HasSocket() ? kOk : SetRemoteHost(host);
}

Status HTTP::SetTargetPort(int32_t port) {
  if (port != GetRemotePort()) DropConnection();
  return HasSocket() ? kOk : SetRemotePort(port);
}

Status HTTP::LogRequestSummary() {
  ByteBuffer request, via;
  TRY(request.AppendAll({"Sending Request: ", currentMethod, " (HTTP ", HTTPVersion, ") to "}));
  const std::string_view scheme = AuthSchemeName(ProxyAuthScheme);
  if (route != Route::kDirect) {
    TRY(AppendVia(ProxyServer.Text(), ProxyPort, via));
    if (!ProxyUser.IsEmpty()) TRY(AppendLogin(ProxyUser.Text(), ProxyPassword.Text(), scheme, via));
    LogUrl(kSummary, request.Text(), via.Text());
    via.Clear();
  }
  if (firewall.Type() != FirewallType::kNone && !IsProxyBypassedForUrl()) {
    TRY(AppendVia(firewall.Host(), firewall.Port(), via));
    TRY(AppendLogin(firewall.User(), firewall.Password(), scheme, via));
  }
  if (route == Route::kDirect) {
    LogUrl(kSummary, request.Text(), via.Text());
  } else if (!via.IsEmpty()) {
    LogAtLevel(kSummary, {via});
  }
  return kOk;
}

void HTTP::DropConnection() {
  if (!HasSocket() || IsClosing()) return;
  const KeptError kept(*this);
  // TLS refuses to close over bytes that it could not send, but nobody is left who wants them.
  if (SslTransport::SetConnected(false).Failed() && HasSocket()) CloseConnection().Ignore();
}

void HTTP::CloseUnlessKept() {
  if (!KeepAlive || run.asynchronous || exchange.uploadRefused || HasConflictingFraming()) DropConnection();
}

}  // namespace tamble
