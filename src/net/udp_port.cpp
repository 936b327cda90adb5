// How a UDPPort opens and closes its socket, and where that points.

#include "net/udp_port.h"

#include "framework/platform/system.h"
#include "net/datagram_io.h"

namespace tamble {

Status UDPPort::Reset() {
  constexpr int32_t kDefaultPacketSize = 8192;
  TRY(SocketBase::Reset());
  static_cast<UdpSettings&>(*this) = {};
  state = {};
  destinationAddress.Clear();
  LogLevel = 1;
  if (IsWindowsVersion6OrLater()) inBufferSize = outBufferSize = 0;
  return SetMaxPacketSize(kDefaultPacketSize);
}

Status UDPPort::SetActive(bool active) {
  ClearError();
  if (!active) return Shutdown();
  if (IsActive()) return SetError(kAlreadyConnected, "UDPPort is already Active.");
  if (state.useConnection && state.remotePort == 0) {
    return SetError(kInvalidPort,
                    "RemotePort can't be zero when UseConnection is set. Please specify a valid service port number.");
  }

  state.closeRequested = false;
  if (const Status status = OpenSocket(); status.Failed()) {
    CloseSocket().Ignore();
    return CheckSocketCall(status);
  }
  return state.useConnection ? SetupQosFlow(RemoteAddress()) : kOk;
}

Status UDPPort::OpenSocket() {
  TRY(socket.Open(FamilyInUse(), SOCK_DGRAM));
  ApplyOptionsBeforeBind();
  TRY(socket.Bind(localAddresses.Of(FamilyInUse()).WithPort(state.localPort)));
  ApplyOptions();
  if (state.useConnection) {
    if (const Status status = socket.Connect(RemoteAddress()); status != kWouldBlock) TRY(status);
  }
  return AsyncSelect(kSocketMessage, FD_READ | FD_WRITE);
}

// No option may fail the activation.

void UDPPort::ApplyOptionsBeforeBind() {
  if (DontFragment) socket.SetOption(IPPROTO_IP, IP_DONTFRAGMENT, true).Ignore();
  if (ShareLocalPort) socket.SetOption(SOL_SOCKET, SO_REUSEADDR, true).Ignore();
  if (CaptureIPPacketInfo) {
    const int result = AskForPacketInfo(socket, FamilyInUse()).Ok() ? 0 : SOCKET_ERROR;
    ByteBuffer line;
    if (line.AssignAll({"ret_setsockopt_CaptureIPPacketInfo=", result}).Ok()) LogDebugLine(line.Text()).Ignore();
  }
}

void UDPPort::ApplyOptions() {
  ApplyBufferSizes();
  SetDontRoute(state.dontRoute).Ignore();
  SetTypeOfService(state.typeOfService).Ignore();
  if (state.timeToLive != 0) SetTimeToLive(state.timeToLive).Ignore();
  if (!UseIPv6) socket.SetOption(SOL_SOCKET, SO_BROADCAST, true).Ignore();
  ClearError();
}

Status UDPPort::Shutdown() {
  if (IsActive() && state.inReceive) {
    state.closeRequested = true;
    return kOk;
  }
  state.inReceive = true;
  ReceiveData(ReceiveMode::kDrain).Ignore();
  return CloseSocket();
}

Status UDPPort::CloseSocket() {
  state.acceptData = true;
  state.inReceive = state.closeRequested = false;
  return ReleaseSocket();
}

// Addresses.

Status UDPPort::SetRemoteHost(std::string_view text) {
  ClearError();
  if (IsConnected()) {
    return SetError(kUdpRemoteHostInUse,
                    "Cannot change RemoteHost when UseConnection is set and the control is Active.");
  }
  HostAddresses& remote = state.remoteAddresses;
  if (text == "255.255.255.255") {
    remote = {.v4 = SocketAddress(in_addr{.S_un = {.S_addr = INADDR_BROADCAST}})};
    return kOk;
  }
  TRY(ResolveHost(text, remote, SOCK_DGRAM, UseGetAddrInfo));
  if (UseIPv6 || remote.v6.IsUnspecified()) return kOk;
  // Trying IPv6 first is for connections. Here that mode means IPv4, which this host lacks.
  remote = {};
  return CheckSocketCall(kHostNotFound);
}

ByteBuffer UDPPort::GetRemoteHost() {
  ClearError();
  return AddressText(state.remoteAddresses);
}

Status UDPPort::SetRemotePort(int32_t port) {
  if (IsConnected()) {
    return SetError(kUdpRemotePortInUse,
                    "Cannot change RemotePort when UseConnection is set and the control is Active.");
  }
  TRY(CheckPort(port));
  state.remotePort = port;
  return kOk;
}

Status UDPPort::SetLocalHost(std::string_view text) {
  if (IsActive()) return SetError(kLocalHostInUse, "Cannot change LocalHost while the control is Active.");
  return SocketBase::SetLocalHost(text);
}

ByteBuffer UDPPort::GetLocalHost() {
  SocketAddress bound;
  return IsActive() && socket.GetLocalAddress(bound).Ok() ? bound.ToText() : SocketBase::GetLocalHost();
}

Status UDPPort::SetLocalPort(int32_t port) {
  if (IsActive()) return SetError(kLocalPortInUse, "You cannot change the LocalPort while the control is Active.");
  TRY(CheckPort(port));
  state.localPort = port;
  return kOk;
}

int32_t UDPPort::GetLocalPort() const {
  if (!IsActive()) return state.localPort;
  SocketAddress bound;
  const Status status = socket.GetLocalAddress(bound);
  return status.Ok() ? bound.Port() : status.Code();
}

}  // namespace tamble
