// The socket options of TcpTransport.

#include "net/transport/tcp_transport.h"

namespace tamble {
namespace {

constexpr int32_t kSystemKeepAliveTime = 2 * 60 * 60 * 1000;
constexpr int32_t kSystemKeepAliveInterval = 1000;

// To the system, lingering for no time means a reset, and not lingering a graceful close in the background.
linger LingerOption(bool on, uint16_t seconds) { return on ? linger{seconds != 0, seconds} : linger{true, 0}; }

}  // namespace

void TcpTransport::SetShareLocalPort(bool share) {
  ClearError();
  options.shareLocalPort = share;
  if (share) socket.SetOption(SOL_SOCKET, SO_REUSEADDR, true).Ignore();
}

Status TcpTransport::SetLinger(bool on) {
  ClearError();
  TRY(CheckSocketCall(socket.SetOption(SOL_SOCKET, SO_LINGER, LingerOption(on, options.lingerTime))));
  options.linger = on;
  return kOk;
}

Status TcpTransport::SetLingerTime(int32_t seconds) {
  options.lingerTime = static_cast<uint16_t>(seconds);
  return SetLinger(options.linger);
}

Status TcpTransport::SetNoDelay(bool on) {
  ClearError();
  TRY(CheckSocketCall(socket.SetOption(IPPROTO_TCP, TCP_NODELAY, on)));
  options.noDelay = on;
  return kOk;
}

Status TcpTransport::SetKeepAlive(bool on) {
  ClearError();
  options.keepAlive = on;
  if (const Status status = socket.SetOption(SOL_SOCKET, SO_KEEPALIVE, on); status.Failed()) {
    if (int actual = 0; socket.GetOption(SOL_SOCKET, SO_KEEPALIVE, actual).Ok()) options.keepAlive = actual != 0;
    return CheckSocketCall(status);
  }
  if (!on || !HasSocket() || (options.keepAliveTime == 0 && options.keepAliveInterval == 0)) return kOk;

  const auto orElse = [](int32_t value, int32_t usual) { return static_cast<u_long>(value != 0 ? value : usual); };
  tcp_keepalive times{true, orElse(options.keepAliveTime, kSystemKeepAliveTime),
                      orElse(options.keepAliveInterval, kSystemKeepAliveInterval)};
  DWORD returned = 0;
  return CheckSocketCall(SocketResult(
      WSAIoctl(socket.Handle(), SIO_KEEPALIVE_VALS, &times, sizeof(times), nullptr, 0, &returned, nullptr, nullptr)));
}

Status TcpTransport::SetKeepAliveTime(int32_t milliseconds) {
  options.keepAliveTime = milliseconds;
  return ApplyKeepAliveTimes();
}

Status TcpTransport::SetKeepAliveInterval(int32_t milliseconds) {
  options.keepAliveInterval = milliseconds;
  return ApplyKeepAliveTimes();
}

Status TcpTransport::ApplyKeepAliveTimes() {
  return SetKeepAlive(options.keepAlive || options.keepAliveTime > 0 || options.keepAliveInterval > 0);
}

// A connection is worth more than any of its options, so none of them may fail it. A new socket neither keeps alive
// nor lingers, and each call costs a trip to the system, so an option that asks for neither is left alone.
void TcpTransport::ApplyOptions() {
  if (options.keepAlive) SetKeepAlive(true).Ignore();
  if (LingerOption(options.linger, options.lingerTime).l_onoff != 0) SetLinger(options.linger).Ignore();
  ApplyBufferSizes();
  socket.SetOption(SOL_SOCKET, SO_OOBINLINE, true).Ignore();  // It holds for the socket's life, connected or not.
  if (options.noDelay) SetNoDelay(true).Ignore();
  ClearError();
}

}  // namespace tamble
