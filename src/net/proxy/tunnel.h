#pragma once

#include <array>

#include "framework/component.h"
#include "net/net_status.h"

namespace tamble {

enum class FirewallType : uint8_t {
  kNone = 0,
  kHttp = 1,
  kSocks4 = 2,
  kSocks5 = 3,
  kHttpNtlm = 4,
  kHttpNegotiate = 5,
  kHttpDigest = 6,
  kSocks4A = 10,
};

/// Where a tunnel is to lead, and who asks for it.
struct TunnelTarget {
  std::string_view host;
  int32_t port = 0;
  std::string_view user;
  std::string_view password;
  std::string_view userAgent;
};

/// What a tunnel needs of the connection that it is set up on. A failure leaves its text on the component.
class TunnelOwner {
 public:
  using IPv4Bytes = std::array<uint8_t, 4>;

  /// The views last until a setting changes.
  virtual TunnelTarget Target() const = 0;
  virtual Status ResolveRemoteHost(IPv4Bytes& address) = 0;
  /// The value of Proxy-Authorization that answers a challenge, which is what followed the scheme's name in
  /// Proxy-Authenticate. Without one, it opens an NTLM or Negotiate exchange.
  virtual Status MakeAuthorization(std::string_view challenge, ByteBuffer& value) = 0;

 protected:
  ~TunnelOwner() = default;
};

/// The exchange with a proxy that opens one tunnel: bytes in, bytes out, no socket. After each call the caller sends
/// what it finds in `request`. A failure ends the exchange and leaves its text on the component.
class Tunnel {
 public:
  /// Fails for a type that names no tunnel.
  static Status Create(FirewallType type, TunnelOwner& owner, Component& errors, std::unique_ptr<Tunnel>& out);

  Tunnel(TunnelOwner& owner, Component& errors) : owner(owner), errors(errors) {}
  Tunnel(const Tunnel&) = delete;
  Tunnel& operator=(const Tunnel&) = delete;
  virtual ~Tunnel() = default;

  /// Makes the first request, unless the host's name could change what that says.
  Status Start();
  /// Takes bytes from the front of `input` until it is empty or a reply is complete.
  virtual Status Read(ByteView& input) = 0;
  /// From now on, what is left of the input is the far end's.
  bool IsOpen() const { return open; }

  SecureByteBuffer request;
  /// The text for the Error event after a failure. Some failures have none.
  ByteBuffer failureReport;

 protected:
  virtual Status MakeFirstRequest() = 0;
  /// A failure whose error text is also its report.
  Status Fail(TextPieces text);

  TunnelOwner& owner;
  Component& errors;
  bool open = false;
};

}  // namespace tamble
