// Taking the proxy from the user's system settings.

#include "net/http/http.h"
#include "net/log_masking.h"
#include "net/proxy/internet_settings.h"
#include "net/proxy/proxy_script.h"

namespace tamble {

Status HTTP::ApplySystemProxy(bool use) {
  useSystemProxy = use;
  ProxyServer.Clear();
  ProxyPort = kHttpPort;
  TRY(firewall.SetAutoDetect(use));
  return !use || DiscoverProxyForUrl() ? kOk : TakeProxyFromRegistry();
}

/// Runs for every URL, once its parts are stored. Nothing of the system's choice for the last one may stay.
Status HTTP::SettleProxyForUrl() {
  if (useSystemProxy) return ApplySystemProxy(true);
  if (firewall.AutoDetect()) DiscoverProxyForUrl();
  return kOk;
}

Status HTTP::TakeProxyFromRegistry() {
  const ByteBuffer list = ReadSystemProxyList();
  ByteBuffer20 scheme;
  TRY(scheme.AssignString(URLScheme.IsEmpty() ? kHttpScheme : URLScheme.Text()));
  scheme.ToLower();
  ProxyAddress proxy = ChooseProxyForScheme(list.Text(), scheme.Text());
  if (proxy.host.empty() && IsHttps() && FallBackToHTTPProxy) proxy = ChooseProxyForScheme(list.Text(), kHttpScheme);
  if (proxy.host.empty()) return kOk;

  if (proxy.port != 0) ProxyPort = proxy.port;
  ProxySSL = IsHttps() ? ProxySslMode::kTunnel : ProxySslMode::kAutomatic;
  firewall.SetType(IsHttps() ? FirewallType::kHttp : FirewallType::kNone);
  return ProxyServer.AssignString(proxy.host);
}

/// True when the proxy script has settled the matter. A proxy that it names becomes the firewall.
bool HTTP::DiscoverProxyForUrl() {
  if (!UseProxyAutoConfigURL) return false;
  const ByteBuffer script = ReadProxyScriptUrl();
  if (script.IsEmpty()) return false;
  ByteBuffer masked, url;
  if (AppendMaskedUrl(script.Text(), masked).Ok()) LogAtLevel(kSummary, {"System AutoConfigURL: ", masked});
  if (URLServer.IsEmpty() || AppendAbsoluteUrl(url).Failed()) return false;

  const ProxyScriptAnswer answer = AskProxyScript(script.Text(), url.Text(), *this);
  switch (answer.kind) {
    case ProxyScriptAnswer::Kind::kEntry:
      firewall.Adopt({answer.type, {answer.host.Text(), answer.port}});
      if (answer.type == FirewallType::kNone) return true;
      LogAtLevel(kSummary, {"Found proxy for \"", url, "\". Proxy server: ", answer.host, ':', answer.port,
                            ", type:", answer.scheme, '.'});
      return true;
    case ProxyScriptAnswer::Kind::kList: return TakeProxyFromScriptList(url.Text(), answer.list.Text());
    case ProxyScriptAnswer::Kind::kTimedOut: LogAtLevel(kSummary, {"Error: PACURL timeout"}); return false;
    default: return false;
  }
}

bool HTTP::TakeProxyFromScriptList(std::string_view url, std::string_view list) {
  if (!list.empty()) LogAtLevel(kSummary, {"Found proxy for \"", url, "\". Proxy server: ", list});
  if (const ProxyAddress proxy = ChooseFirstProxy(list); !proxy.host.empty()) {
    firewall.Adopt({FirewallType::kHttp, proxy});
    return true;
  }
  LogAtLevel(kSummary, {"Did not find proxy for \"", url, "\"."});
  if (!useSystemProxy) firewall.Adopt({});  // It may still be the script's answer for the last URL.
  return false;
}

}  // namespace tamble
