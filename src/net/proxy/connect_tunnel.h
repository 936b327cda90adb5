#pragma once

#include "net/proxy/tunnel.h"

namespace tamble {

/// Appends "host:port", with an IPv6 address in brackets.
Status AppendTunnelAuthority(const TunnelTarget& target, ByteBufferBase& out);

/// Makes a CONNECT request (RFC 9110, 9.3.6) around header lines that each end with CR LF.
Status MakeConnectRequest(const TunnelTarget& target, std::string_view headers, ByteBufferBase& out);

/// What follows the first word of a status line: the code and the reason phrase.
std::string_view StatusPartOf(std::string_view statusLine);

/// A tunnel through an HTTP proxy that takes one request, with a Basic login if there is a user or a password.
class ConnectTunnel final : public Tunnel {
 public:
  using Tunnel::Tunnel;
  Status Read(ByteView& input) override;

 private:
  Status MakeFirstRequest() override;
  Status Refuse(ByteView unread);

  ByteBuffer line;
  /// Of all the lines so far, which may be many short ones.
  size_t headLength = 0;
  bool granted = false;
};

}  // namespace tamble
