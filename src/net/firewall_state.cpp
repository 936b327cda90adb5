#include "net/firewall_state.h"

#include "net/resolver.h"
#include "net/tcp_transport.h"

namespace tamble {
namespace {

using enum FirewallType;

constexpr size_t kLongestCredential = 255;

struct SchemeType {
  int32_t scheme;
  FirewallType type;
};

/// The first also answers for every type that is not listed.
constexpr SchemeType kSchemeTypes[] = {{3, kNone}, {1, kHttpDigest}, {4, kHttpNtlm}, {5, kHttpNegotiate}};

constexpr int32_t UsualPort(FirewallType type) {
  constexpr int32_t kHttpPort = 80;
  constexpr int32_t kSocksPort = 1080;
  switch (type) {
    case kHttp:
    case kHttpNtlm:
    case kHttpNegotiate:
    case kHttpDigest: return kHttpPort;
    case kSocks4:
    case kSocks4A:
    case kSocks5: return kSocksPort;
    default: return 0;
  }
}

}  // namespace

void FirewallState::Reset() {
  settings = {};
  BeginConnection(false);
}

void FirewallState::SetType(FirewallType type) {
  settings.type = type;
  if (settings.port == 0 || UsualPort(type) == 0) settings.port = UsualPort(type);
}

int32_t FirewallState::TunnelAuthScheme() const {
  for (const SchemeType& entry : kSchemeTypes) {
    if (entry.type == Type()) return entry.scheme;
  }
  return kSchemeTypes[0].scheme;
}

Status FirewallState::SetTunnelAuthScheme(int32_t scheme) {
  for (const SchemeType& entry : kSchemeTypes) {
    if (entry.scheme != scheme) continue;
    SetType(entry.type);
    return kOk;
  }
  return transport.SetError(kInvalidSocketSetting, "Invalid FirewallTunnelAuthScheme value");
}

Status FirewallState::SetHost(std::string_view text) {
  TRY(settings.host.AssignString(text));
  return transport.CheckSocketCall(LookUpIPv4(Host(), settings.address));
}

ByteBuffer FirewallState::AddressText() const { return Address().IsUnspecified() ? ByteBuffer() : Address().ToText(); }

Status FirewallState::SetPort(int32_t port) {
  TRY(transport.CheckPort(port));
  settings.port = port;
  return kOk;
}

Status FirewallState::SetUser(std::string_view text) {
  return settings.user.AssignString(text.substr(0, kLongestCredential));
}

Status FirewallState::SetPassword(std::string_view text) {
  return settings.password.AssignString(text.substr(0, kLongestCredential));
}

Status FirewallState::SetAutoDetect(bool on) {
  // Not built yet: reading the system's proxy settings.
  if (on) return transport.SetError(kFirewallError, "The system's proxy settings are not available.");
  settings.autoDetect = on;
  SetType(kNone);
  return SetHost("");
}

void FirewallState::BeginConnection(bool bypass) {
  bypassed = bypass;
  settingUp = false;
}

bool FirewallState::IsTunnelUp() const { return transport.link.connected && !IsSettingUp(); }

bool FirewallState::UsesLineReplies() const {
  return Type() != kHttpNtlm && Type() != kHttpNegotiate && Type() != kHttpDigest;
}

void FirewallState::ConnectComplete(Status outcome) {
  settingUp = IsInUse() && outcome.Ok();
  if (IsInUse()) {
    transport.OnConnectionStatus(outcome.Ok() ? "Firewall connection complete." : "Firewall connection failed.",
                                 outcome);
  }
  if (!IsInUse() || outcome.Failed()) return transport.OnConnectResult(outcome);
  if (settingUp) StartTunnel();  // Unless the handler of the event has closed the connection.
}

// Not built yet: the tunnels' requests, and the reading of their replies in DataIn.
void FirewallState::StartTunnel() { Fail("Firewall error. Tunnels are not available."); }

Status FirewallState::DataIn(ByteView bytes, bool lineEnded) {
  if (!IsSettingUp()) return transport.OnDataIn(bytes, lineEnded);
  transport.OnFirewallReply(bytes);
  return kFirewallError;
}

void FirewallState::Disconnected(Status reason) {
  settingUp = false;
  if (IsInUse()) transport.OnConnectionStatus("Firewall host disconnected.", reason);
  transport.OnDisconnected(reason);
}

void FirewallState::Fail(std::string_view text) {
  transport.OnError(kFirewallError, text);
  settingUp = false;
  if (!text.empty()) transport.SetErrorText(text);
  transport.OnConnectResult(kFirewallError);
  transport.Connect(false).Ignore();
}

}  // namespace tamble
