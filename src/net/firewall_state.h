#pragma once

#include "net/socket_address.h"

namespace tamble {

class TcpTransport;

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

/// A transport's firewall: its settings, and the tunnel through it. Every connection event of the transport passes
/// through here, and goes on upward once there is no tunnel left to set up.
class FirewallState {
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

  // The present connection.

  /// Forgets the last connection, and says whether the coming one goes around the firewall. The settings stay.
  void BeginConnection(bool bypass);
  bool IsInUse() const { return Type() != FirewallType::kNone && !bypassed; }
  bool IsSettingUp() const { return settingUp; }
  /// Connected, with no tunnel left to set up.
  bool IsTunnelUp() const;
  /// Deliberately false for the very types whose replies come through the transport's line buffer.
  bool UsesLineReplies() const;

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

  void StartTunnel();
  /// Reports kFirewallError and closes the connection. Without a text, the transport's error text stays.
  void Fail(std::string_view text = {});

  TcpTransport& transport;
  Settings settings;
  bool bypassed = false;
  bool settingUp = false;
};

}  // namespace tamble
