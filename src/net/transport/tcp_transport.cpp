// TcpTransport's life cycle, its two ends, and the dispatch of its socket's events.

#include "net/transport/tcp_transport.h"

#include "net/resolver.h"
#include "net/socket_library.h"

namespace tamble {

TcpTransport::~TcpTransport() { CancelBlockingCall(); }

Status TcpTransport::Reset() {
  TRY(SocketBase::Reset());
  static_cast<TcpSettings&>(*this) = {};
  endpoints = {};
  options = {};
  link = {};
  sendRate = {};
  sslEnabled = readyToSend = false;
  firewall.Reset();
  happyEyeballs.Forget();
  receiveBuffer.Reset();
  TRY(receiveBuffer.Allocate(kDefaultMaxLineLength));
  return ssl.Reset();
}

intptr_t TcpTransport::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message != kSocketMessage || !HasSocket() || wParam != socket.Handle()) {
    return SocketBase::OnMessage(message, wParam, lParam);
  }
  const Status error(WSAGETSELECTERROR(lParam));
  switch (WSAGETSELECTEVENT(lParam)) {
    case FD_READ:
      if (WantsReadEvents()) Receive(ReceiveMode::kEvent).Ignore();
      break;
    case FD_WRITE: OnReadyToSend(); break;
    case FD_CONNECT: OnConnectEvent(error); break;
    case FD_CLOSE: OnCloseEvent(error); break;
    default: break;
  }
  return 0;
}

Status TcpTransport::RefuseWhileInUse(Status code, std::string_view setting) {
  if (!HasSocket() || IsReportingClose()) return kOk;
  return SetError(code, {"You cannot change ", setting, " at this time. A connection is in progress."});
}

Status TcpTransport::SetRemoteHost(std::string_view text) {
  ClearError();
  const bool direct = firewall.Type() == FirewallType::kNone;
  if (direct) TRY(RefuseWhileInUse(kRemoteHostInUse, "the RemoteHost"));
  TRY(endpoints.remoteHost.AssignString(text));
  endpoints.remoteAddresses = {};
  // The firewall resolves the name later, or the proxy does; an address that it could misread is refused now.
  if (!direct) return CheckSocketCall(CheckNumericHost(RemoteHostName()));
  return ResolveHost(RemoteHostName(), endpoints.remoteAddresses, SOCK_STREAM, UseGetAddrInfo);
}

ByteBuffer TcpTransport::GetRemoteHost() const {
  if (firewall.Type() == FirewallType::kNone) return AddressText(endpoints.remoteAddresses);
  ByteBuffer text;
  text.AssignString(RemoteHostName()).Ignore();
  return text;
}

std::string_view TcpTransport::ServerName() const {
  return TextFrom(RemoteHostName(), RemoteHostName().starts_with('*') ? 1 : 0);
}

Status TcpTransport::SetRemotePort(int32_t port) {
  TRY(RefuseWhileInUse(kRemotePortInUse, "the RemotePort"));
  TRY(CheckPort(port));
  endpoints.remotePort = port;
  return kOk;
}

ByteBuffer TcpTransport::GetTargetAddressText() const {
  return endpoints.lastTarget.IsUnspecified() ? ByteBuffer() : endpoints.lastTarget.ToText();
}

ByteBuffer TcpTransport::GetLocalHost() {
  SocketAddress bound;
  return link.connected && socket.GetLocalAddress(bound).Ok() ? bound.ToText() : SocketBase::GetLocalHost();
}

int32_t TcpTransport::GetLocalPort() const {
  if (!HasSocket()) return endpoints.localPort;
  SocketAddress bound;
  return socket.GetLocalAddress(bound).Ok() ? bound.Port() : 0;
}

Status TcpTransport::SetLocalPort(int32_t port) {
  TRY(RefuseWhileInUse(kLocalPortInUse, "the LocalPort"));
  TRY(CheckPort(port));
  endpoints.localPort = port;
  return kOk;
}

Status TcpTransport::SetMaxLineLength(int32_t length) {
  TRY(RefuseWhileInUse(kReceiveBufferInUse, "MaxLineLength"));
  if (length < 1) return SetError(kInvalidSocketSetting, "Invalid MaxLineLength value");
  return ApplicationBuffer().Allocate(static_cast<size_t>(length));
}

Status TcpTransport::SetErrorAndReturn(Status code, std::string_view text) {
  SetErrorText(text);
  return code;
}

}  // namespace tamble
