#pragma once

// Choosing from the lists of proxies that Windows keeps. The results are views of the list.

#include "net/proxy/tunnel.h"

namespace tamble {

struct ProxyAddress {
  /// Empty when the list names no proxy.
  std::string_view host;
  /// 0 when the entry gives none.
  int32_t port = 0;
};

struct FirewallChoice {
  FirewallType type = FirewallType::kNone;
  ProxyAddress address;
};

/// From the registry's "ProxyServer": its "https=" entry as an HTTP tunnel, or else its "socks=" entry as SOCKS 5.
FirewallChoice ChooseFirewall(std::string_view list);

/// From the same value: the first entry that is for this scheme, given in lower case, or for every scheme.
ProxyAddress ChooseProxyForScheme(std::string_view list, std::string_view scheme);

/// From the answer of a proxy script: the first entry, which must have a port.
ProxyAddress ChooseFirstProxy(std::string_view list);

}  // namespace tamble
