#pragma once

#include "net/proxy/tunnel.h"
#include "net/socket_base.h"

namespace tamble {

/// The URL of the user's proxy configuration script, in UTF-8; empty when none is set.
ByteBuffer ReadProxyScriptUrl();

/// What a proxy script says of one URL.
struct ProxyScriptAnswer {
  enum class Kind : uint8_t {
    kFailed,
    kTimedOut,
    /// From the resolver of Windows 8 and later: the first entry, in the fields from `type` on.
    kEntry,
    /// From the older, blocking call: the proxies as text, in `list`, which is empty for a direct connection.
    kList,
  };

  Kind kind = Kind::kFailed;
  ByteBuffer list;
  /// kNone for a direct connection.
  FirewallType type = FirewallType::kNone;
  ByteBuffer host;
  int32_t port = 0;
  /// WinHTTP's number for the kind of proxy.
  int32_t scheme = 0;
};

/// Has WinHTTP fetch and run the script. With a resolver, it runs the wait cycles of `waiter` for up to five seconds.
ProxyScriptAnswer AskProxyScript(std::string_view scriptUrl, std::string_view url, SocketBase& waiter);

}  // namespace tamble
