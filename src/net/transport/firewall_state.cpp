#include "net/transport/firewall_state.h"

#include "auth/digest_auth.h"
#include "framework/table_lookup.h"
#include "net/kept_error.h"
#include "net/log_masking.h"
#include "net/proxy/challenge_tunnel.h"
#include "net/proxy/connect_tunnel.h"
#include "net/proxy/internet_settings.h"
#include "net/proxy/socks_tunnel.h"
#include "net/resolver.h"
#include "net/transport/tcp_transport.h"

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
  const SchemeType* entry = FindRow(kSchemeTypes, &SchemeType::type, Type());
  return (entry != nullptr ? *entry : kSchemeTypes[0]).scheme;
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
  settings.autoDetect = on;
  const ByteBuffer list = on ? ReadSystemProxyList() : ByteBuffer();
  Adopt(ChooseFirewall(list.Text()));
  return kOk;
}

void FirewallState::Adopt(const FirewallChoice& choice) {
  const KeptError kept(transport);
  settings.port = 0;
  SetPort(choice.address.port).Ignore();
  SetType(choice.type);
  SetHost(choice.address.host).Ignore();
}

// The connection's events.

void FirewallState::BeginConnection(bool bypass) {
  bypassed = bypass;
  failed = false;
  tunnel.reset();
}

bool FirewallState::IsTunnelUp() const { return transport.link.connected && !IsSettingUp() && !failed; }

bool FirewallState::UsesLineReplies() const {
  return Type() != kHttpNtlm && Type() != kHttpNegotiate && Type() != kHttpDigest;
}

void FirewallState::ConnectComplete(Status outcome) {
  if (!IsInUse()) return transport.OnConnectResult(outcome);
  if (outcome.Failed()) {
    transport.OnConnectionStatus("Firewall connection failed.", outcome);
    return transport.OnConnectResult(outcome);
  }
  if (Tunnel::Create(Type(), *this, transport, tunnel).Failed()) return Fail();
  transport.OnConnectionStatus("Firewall connection complete.", outcome);
  if (IsSettingUp()) StartTunnel();
}

void FirewallState::StartTunnel() {
  if (tunnel->Start().Failed()) return Fail();
  constexpr int32_t kStepsLevel = 2;
  if (Type() == kHttpNtlm || Type() == kHttpNegotiate) {
    transport.Log(kStepsLevel, transport.proxyNtlm.TraceText(), "Info");
  }
  SendRequest();
}

void FirewallState::SendRequest() {
  if (!IsSettingUp() || tunnel->request.IsEmpty()) return;
  const SecureByteBuffer request = std::move(tunnel->request);
  if (transport.SendPlain(request).Failed() && IsSettingUp()) Fail();
}

Status FirewallState::DataIn(ByteView bytes, bool lineEnded) {
  if (!IsSettingUp()) return failed ? kFirewallError : transport.OnDataIn(bytes, lineEnded);
  while (IsSettingUp() && !tunnel->IsOpen() && !bytes.empty()) {
    if (ReadReply(bytes).Failed()) Fail();
    SendRequest();
  }
  if (!IsSettingUp()) return kFirewallError;
  if (!tunnel->IsOpen()) return kOk;

  tunnel.reset();
  if (!transport.receiveBuffer.Write(bytes)) return kWritePastEnd;
  transport.OnConnectResult(kOk);
  return kOk;
}

Status FirewallState::ReadReply(ByteView& bytes) {
  const size_t lineEnd = UsesLineReplies() ? kNotFound : AsText(bytes).find('\n');
  const size_t offered = lineEnd == kNotFound ? bytes.size() : lineEnd + 1;
  ByteView piece = bytes.first(offered);
  transport.OnFirewallReply(lineEnd == kNotFound ? piece : AsBytes(TrimmedBack(AsText(piece), "\r\n")));
  const Status status = IsSettingUp() ? tunnel->Read(piece) : kOk;
  bytes = bytes.subspan(offered - piece.size());
  return status;
}

void FirewallState::Disconnected(Status reason) {
  tunnel.reset();
  if (IsInUse()) transport.OnConnectionStatus("Firewall host disconnected.", reason);
  transport.OnDisconnected(reason);
}

// The connection is dropped before the report, whose handler may try another way at once. Only if it has not is the
// close reported after it.
void FirewallState::Fail() {
  const ByteBuffer report = tunnel ? std::move(tunnel->failureReport) : ByteBuffer();
  tunnel.reset();
  failed = true;
  const KeptError keptToTheEnd(transport);
  {
    const KeptError keptForTheResult(transport);
    transport.OnError(kFirewallError, report.Text());
  }
  const bool wasConnected = transport.link.connected;
  const Status reason = transport.link.closeReason;
  transport.CloseSocket();
  transport.OnConnectResult(kFirewallError);
  if (wasConnected && !transport.HasSocket()) Disconnected(reason);
}

// What a tunnel asks of its owner.

TunnelTarget FirewallState::Target() const {
  return {transport.RemoteHostName(), transport.GetRemotePort(), User(), Password(), settings.userAgent.Text()};
}

Status FirewallState::ResolveRemoteHost(IPv4Bytes& address) {
  SocketAddress resolved;
  TRY(transport.CheckSocketCall(LookUpIPv4(transport.RemoteHostName(), resolved)));
  std::ranges::copy(resolved.Bytes().first(address.size()), address.begin());
  return kOk;
}

Status FirewallState::MakeAuthorization(std::string_view challenge, ByteBuffer& value) {
  if (Type() == kHttpDigest) return MakeDigest(challenge, value);
  const std::string_view scheme = GetSchemeName(Type());
  ByteBuffer proxy;
  TRY(proxy.AssignAll({Type() == kHttpNegotiate ? "HTTP/" : "", Host()}));
  SecureByteBuffer token;
  TRY(transport.GetAuthToken(transport.proxyNtlm, {scheme, proxy.Text(), User(), Password(), challenge}, token));
  return value.AssignAll({scheme, ' ', token});
}

Status FirewallState::MakeDigest(std::string_view challenge, ByteBuffer& value) {
  ByteBuffer uri;
  TRY(DigestUri().empty() ? AppendTunnelAuthority(Target(), uri) : uri.AssignString(DigestUri()));
  DigestAuth digest;
  TRY(digest.ParseChallenge(challenge));
  TRY(digest.SetCredentials(User(), Password()));
  TRY(digest.SetRequest("CONNECT", uri.Text(), {}));
  const Status status = digest.BuildAuthorization(value, false);
  return status.Ok() ? kOk : transport.SetError(status, digest.ErrorText());
}

Status FirewallState::AppendMasked(ByteView sent, ByteBufferBase& out) const {
  if (IsSettingUp() && Type() == kSocks5) return Socks5Tunnel::AppendMasked(sent, out);
  return AppendMaskedHeaders(AsText(sent), out);
}

}  // namespace tamble
