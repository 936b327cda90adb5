// How a TcpTransport chooses its target and its address family, and connects.

#include "net/proxy/internet_settings.h"
#include "net/proxy_exceptions.h"
#include "net/resolver.h"
#include "net/transport/tcp_transport.h"

namespace tamble {
namespace {

using enum AddressFamily;

constexpr uint32_t kTcpEvents = FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE;

Status ResolveAs(AddressFamily family, std::string_view text, SocketAddress& out) {
  return family == kIPv6 ? ResolveIPv6(text, out, SOCK_STREAM) : LookUpIPv4(text, out, true, SOCK_STREAM);
}

}  // namespace

Status TcpTransport::RefuseWhileConnected() {
  if (!HasSocket() || IsReportingClose()) return kOk;
  return SetError(kAlreadyConnected,
                  "Already connected. If you want to reconnect, close the current connection first.");
}

Status TcpTransport::MakeWayForConnection() {
  TRY(RefuseWhileConnected());
  if (HasSocket()) CloseSocket();  // The close being reported: FinishClose sees that its handler has gone on.
  return kOk;
}

Status TcpTransport::Connect(bool connect) {
  if (!connect) return CloseConnection();

  ClearError();
  TRY(MakeWayForConnection());
  if (receiveBuffer.Capacity() == 0) return kOutOfMemory;  // Reading into no room would look like the stream's end.
  TRY(receiveBuffer.Allocate(receiveBuffer.Capacity()));
  const bool bypass = ShouldBypassFirewall();
  firewall.BeginConnection(bypass);

  if (FamilyMode == AddressFamilyMode::kIPv6First) return ConnectIPv6First();
  if (firewall.IsInUse()) return StartAttempt(firewall.Address());
  HostAddresses& remote = endpoints.remoteAddresses;
  if (bypass || remote.Of(FamilyInUse()).IsUnspecified()) {
    TRY(ResolveHost(ServerName(), remote, SOCK_STREAM, UseGetAddrInfo));
  }
  return StartAttempt(remote.Of(FamilyInUse()));
}

bool TcpTransport::ShouldBypassFirewall() const {
  if (firewall.Type() == FirewallType::kNone) return false;
  return ProxyExceptionMatch(ProxyExceptionsList.Text(), ServerName(), GetRemotePort()) ||
         (firewall.AutoDetect() && IsProxyBypassed(ServerName(), GetRemotePort()));
}

Status TcpTransport::StartAttempt(const SocketAddress& address) {
  const bool viaFirewall = firewall.IsInUse();
  const int32_t port = viaFirewall ? firewall.Port() : GetRemotePort();
  if (address.IsUnspecified()) {
    return SetError(kInvalidAddress,
                    {"The ", viaFirewall ? "Firewall" : "Remote", "Host address is invalid (0.0.0.0)."});
  }
  if (port == 0) {
    return SetError(kInvalidPort, viaFirewall
                                      ? "The FirewallPort is invalid (0)."
                                      : "RemotePort can't be zero. Please specify a valid service port number.");
  }

  endpoints.lastTarget = address.WithPort(port);
  const Status status = OpenSocket(endpoints.lastTarget);
  if (status.Ok() || status == kWouldBlock) return kOk;
  AbandonAttempt();
  return CheckSocketCall(status);
}

Status TcpTransport::OpenSocket(const SocketAddress& target) {
  TRY(socket.Open(target.Family(), SOCK_STREAM));
  const SocketAddress& local = localAddresses.Of(target.Family());
  // Connecting binds to any address and port by itself, which spares a call.
  const bool choosesLocalEnd = options.shareLocalPort || endpoints.localPort != 0 || !local.IsUnspecified();
  if (choosesLocalEnd && (!target.IsIPv6() || BindIPv6Address)) {
    SetShareLocalPort(options.shareLocalPort);
    TRY(socket.Bind(local.WithPort(endpoints.localPort)));
  }
  ApplyOptions();
  TRY(AsyncSelect(kSocketMessage, kTcpEvents));
  link.connecting = true;
  return socket.Connect(target);
}

// Unlike CloseSocket, this leaves `AcceptData` and the levels above as they are, for another attempt.
void TcpTransport::AbandonAttempt() {
  ReleaseSocket().Ignore();
  link.connecting = false;
}

void TcpTransport::OnConnectEvent(Status outcome) {
  if (!link.connecting) return;
  link.connecting = false;
  if (trialOutcome == kWouldBlock) {
    trialOutcome = outcome;
    if (outcome.Failed()) return;
  }

  if (outcome.Ok()) {
    if (record.Open(static_cast<uint32_t>(GetCodePage())).Failed()) {
      outcome = SetError(kRecordFileError, "Error opening file specified by RecordToFile.");
    }
  }
  link.connected = outcome.Ok();
  // A failed socket goes before the report, whose handler may well try another server.
  if (outcome.Failed()) CloseSocket();
  firewall.ConnectComplete(outcome);
}

// IPv6 first.

Status TcpTransport::ConnectIPv6First() {
  const std::string_view name = firewall.IsInUse() ? firewall.Host() : ServerName();
  TRY(ChooseAddressFamily(name));
  const Status status = happyEyeballs.IsDecided() ? ConnectAsDecided(name) : RunAddressFamilyTrial(name);
  if (!link.connected) happyEyeballs.Forget();
  return status;
}

Status TcpTransport::ChooseAddressFamily(std::string_view name) {
  const std::string_view local = GetLocalHostSetting();
  LogTrial({"Local Address: ", local, ", Remote Address: ", name});
  if (!happyEyeballs.Remembers(local, name)) return happyEyeballs.Classify(local, name);
  LogTrial({"Local Address and Remote Addesss are not changed, reuse the previous result"});  // Deliberate spelling.
  return kOk;
}

Status TcpTransport::ConnectAsDecided(std::string_view name) {
  SocketAddress address;
  TRY(CheckSocketCall(ResolveAs(happyEyeballs.Family(), name, address)));
  return TryAddress(address);
}

Status TcpTransport::RunAddressFamilyTrial(std::string_view name) {
  HostAddresses target;
  const bool hasIPv6 = ResolveAs(kIPv6, name, target.v6).Ok();
  const Status ipv4 = ResolveAs(kIPv4, name, target.v4);
  if (hasIPv6) {
    happyEyeballs.Decide(kIPv6);
    const Status started = TryAddress(target.v6);
    if (ipv4.Failed()) return started;  // With nothing to fall back on, IPv6 gets all the time that it needs.
    if (started.Ok()) {
      TRY(AwaitTrial());
      if (trialOutcome.Ok()) return kOk;
    } else {
      LogTrial({"Connected failed: ", started});  // Deliberate wording, here and below.
    }
    ClearError();
  }
  happyEyeballs.Decide(kIPv4);
  TRY(CheckSocketCall(ipv4));
  return TryAddress(target.v4);
}

// Fails only when the whole operation is to end. The trial has a deadline of its own, so that whatever the connection
// sets off meanwhile runs under the caller's Timeout.
Status TcpTransport::AwaitTrial() {
  constexpr int32_t kLongestStep = 20;
  Deadline end;
  end.Start(GetTickCount(), HappyEyeballsState::kTrialMillis);
  RenewDeadline();

  trialOutcome = kWouldBlock;
  bool mayWait = true;
  while (mayWait && trialOutcome == kWouldBlock && !end.HasPassed(GetTickCount())) {
    mayWait = ProcessEvents(std::min(SelectWaitMillis, kLongestStep));
  }

  if (trialOutcome.Ok()) {
    LogTrial({"Connected to remote host with IPv6"});
  } else {
    if (trialOutcome != kWouldBlock) {
      SetWinsockErrorText(trialOutcome);
    } else if (mayWait) {
      SetErrorText("Timeout.");
    }
    trialOutcome = kWaitFailed;
    LogTrial({"Connected failed: ", ErrorText()});
    AbandonAttempt();
  }
  return mayWait ? kOk : kWaitFailed;
}

Status TcpTransport::TryAddress(const SocketAddress& address) {
  const AddressFamily family = address.Family();
  LogTrial({"Try to connect with ", address.IsIPv6() ? "IPv6" : "IPv4", " addresses"});
  // A local host that has no address of this family leaves the choice to the system.
  ResolveAs(family, GetLocalHostSetting(), localAddresses.Of(family)).Ignore();
  if (!firewall.IsInUse()) {
    endpoints.remoteAddresses = {};
    endpoints.remoteAddresses.Of(family) = address;
  }
  return StartAttempt(address);
}

void TcpTransport::LogTrial(TextPieces text) {
  constexpr int32_t kDetailLevel = 3;
  ByteBuffer line;
  if (line.AssignString("HappyEyeballs: ").Ok() && line.AppendAll(text).Ok()) Log(kDetailLevel, line.Text(), "Info");
}

}  // namespace tamble
