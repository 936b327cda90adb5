// Taking the proxy from the user's system settings.

#include "net/http/http.h"

namespace tamble {

Status HTTP::ApplySystemProxy(bool use) {
  useSystemProxy = use;
  ProxyServer.Clear();
  ProxyPort = kHttpPort;
  // Not built yet: the firewall's detection, the proxy script and the registry's entries.
  return use ? SetError(kHttpNotImplemented, "The system's proxy settings are not implemented.") : kOk;
}

/// Runs for every URL, once its parts are stored.
Status HTTP::SettleProxyForUrl() {
  // Not built yet: ask the proxy script and, when it names nothing and `useSystemProxy` is on, the registry again.
  return kOk;
}

}  // namespace tamble
