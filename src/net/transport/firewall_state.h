#pragma once

#include "net/proxy/proxy_list.h"
#include "net/socket_address.h"

namespace tamble {

class TcpTransport;

/// A transport's firewall: its settings, and the tunnel through it. Every connection event of the transport passes
/// through here, and goes on upward once there is no tunnel left to set up.
class FirewallState final : private TunnelOwner {
 public:
  explicit FirewallState(TcpTransport& transport) : transport(transport) {}

  // Settings.

  void Reset();

  FirewallType Type() const { return settings.type; }
  /// Gives a port of 0 the type's usual one. No firewall, or an unknown type, clears the port.
  void SetType(FirewallType type);
  /// The type, seen as one of HTTP's authentication schemes.
  int32_t TunnelAuthScheme() const;
  Status SetTunnelAuthScheme(int32_t scheme);

  std::string_view Host() const { return settings.host.Text(); }
  /// Stores the text and resolves it, always as IPv4.
  Status SetHost(std::string_view text);
  const SocketAddress& Address() const { return settings.address; }
  /// Empty when there is no address.
  ByteBuffer AddressText() const;
  int32_t Port() const { return settings.port; }
  Status SetPort(int32_t port);

  /// Both are cut to 255 bytes.
  std::string_view User() const { return settings.user.Text(); }
  Status SetUser(std::string_view text);
  std::string_view Password() const { return settings.password.Text(); }
  Status SetPassword(std::string_view text);

  std::string_view DigestUri() const { return settings.digestUri.Text(); }
  Status SetDigestUri(std::string_view text) { return settings.digestUri.AssignString(text); }
  Status SetUserAgent(std::string_view text) { return settings.userAgent.AssignString(text); }

  bool AutoDetect() const { return settings.autoDetect; }
  /// Takes the firewall from the system's settings, or forgets it.
  Status SetAutoDetect(bool on);
  /// Takes a firewall that the system names. One that cannot be resolved fails the connection, not this call.
  void Adopt(const FirewallChoice& choice);

  // The present connection.

  /// Forgets the last connection, and says whether the coming one goes around the firewall. The settings stay.
  void BeginConnection(bool bypass);
  bool IsInUse() const { return Type() != FirewallType::kNone && !bypassed; }
  bool IsSettingUp() const { return tunnel != nullptr; }
  /// Connected, with no tunnel left to set up.
  bool IsTunnelUp() const;
  /// Appends bytes that are being sent as a log may show them, without the credentials in them.
  Status AppendMasked(ByteView sent, ByteBufferBase& out) const;

  void ConnectComplete(Status outcome);
  Status DataIn(ByteView bytes, bool lineEnded);
  void Disconnected(Status reason);

 private:
  struct Settings {
    FirewallType type = FirewallType::kNone;
    ByteBuffer20 host;
    SocketAddress address;
    int32_t port = 0;
    ByteBuffer20 user;
    SecureByteBuffer password;
    ByteBuffer20 digestUri;
    ByteBuffer20 userAgent;
    bool autoDetect = false;
  };

  /// Deliberately false for the very types whose replies are read, and logged, line by line.
  bool UsesLineReplies() const;
  void StartTunnel();
  Status ReadReply(ByteView& bytes);
  void SendRequest();
  /// Reports kFirewallError, with the transport's error text, and closes the connection.
  void Fail();

  TunnelTarget Target() const override;
  Status ResolveRemoteHost(IPv4Bytes& address) override;
  Status MakeAuthorization(std::string_view challenge, ByteBuffer& value) override;
  Status MakeDigest(std::string_view challenge, ByteBuffer& value);

  TcpTransport& transport;
  Settings settings;
  bool bypassed = false;
  /// The proxy gave no tunnel, so whatever else it sends before the close is not the far end's.
  bool failed = false;
  /// Only while it is being set up. A handler of any event may close the connection, and so end it.
  std::unique_ptr<Tunnel> tunnel;
};

}  // namespace tamble
