#pragma once

#include "net/proxy/tunnel.h"

namespace tamble {

/// SOCKS 4, and SOCKS 4A, which leaves the host's name for the proxy to resolve.
class Socks4Tunnel final : public Tunnel {
 public:
  Socks4Tunnel(TunnelOwner& owner, Component& errors, FirewallType type)
      : Tunnel(owner, errors), sendsName(type == FirewallType::kSocks4A) {}
  Status Read(ByteView& input) override;

 private:
  Status MakeFirstRequest() override;

  const bool sendsName;
  ByteBuffer20 reply;
};

/// SOCKS 5 (RFC 1928), with a login by user and password (RFC 1929). The proxy resolves a host that begins with "*".
class Socks5Tunnel final : public Tunnel {
 public:
  using Tunnel::Tunnel;
  Status Read(ByteView& input) override;

  /// Appends a request as a log may show it: a login without its password, any other as it is.
  static Status AppendMasked(ByteView sent, ByteBufferBase& out);

 private:
  enum class Awaited : uint8_t { kMethod, kLoginStatus, kConnectReply };

  Status MakeFirstRequest() override;
  Status MakeLogin();
  Status MakeConnect();
  /// The length of the reply, as far as what has come of it tells.
  size_t ReplyLength() const;
  Status OnMethod(uint8_t method);
  Status OnConnectReply(uint8_t code);

  Awaited awaited = Awaited::kMethod;
  /// Whether the greeting offered the login by user and password.
  bool offersLogin = false;
  ByteBuffer20 reply;
};

}  // namespace tamble
