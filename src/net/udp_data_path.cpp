// How a UDPPort receives and sends.

#include "net/datagram_io.h"
#include "net/resolver.h"
#include "net/udp_port.h"

namespace tamble {
namespace {

/// Nothing unless the text has the length of six hex pairs.
std::optional<MacAddress> ParseMacAddress(std::string_view text) {
  MacAddress mac;
  if (text.size() != 2 * mac.size()) return std::nullopt;
  for (size_t i = 0; i < mac.size(); ++i) mac[i] = HexPairToByte(text.substr(2 * i));
  return mac;
}

uint32_t AsNumber(const SocketAddress& ipv4) { return static_cast<uint32_t>(LoadBE(ipv4.Bytes())); }

/// How long one read event, or the last reading before a shutdown, may go on: datagrams can come faster than they
/// are read, and a wait must still end near its deadline.
constexpr int32_t kReceiveTurnMillis = 50;

}  // namespace

// Receiving.

intptr_t UDPPort::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message != kSocketMessage || !IsActive() || wParam != socket.Handle()) {
    return SocketBase::OnMessage(message, wParam, lParam);
  }
  if (WSAGETSELECTEVENT(lParam) == FD_READ) Receive();
  if (WSAGETSELECTEVENT(lParam) == FD_WRITE) OnReadyToSend();
  return 0;
}

bool UDPPort::ProcessEvents(int32_t waitMillis) {
  if (PumpDataInDoEvents || Window() == nullptr) Receive();
  return SocketBase::ProcessEvents(waitMillis);
}

void UDPPort::SetAcceptData(bool accept) {
  // After a read event that was passed over, the system sends no other until the socket is read.
  if (accept && !state.acceptData && IsActive()) ResumeReading();
  state.acceptData = accept;
}

void UDPPort::Receive() {
  if (!WantsReadEvents()) return;
  state.inReceive = true;
  ReceiveData(ReceiveMode::kEvent).Ignore();
  state.inReceive = false;
  if (state.closeRequested) Shutdown().Ignore();
}

Status UDPPort::ReceiveData(ReceiveMode mode) {
  Deadline turn;
  turn.Start(GetTickCount(), kReceiveTurnMillis);
  while (IsActive() && state.acceptData && (mode == ReceiveMode::kDrain || !state.closeRequested)) {
    if (turn.HasPassed(GetTickCount())) {
      if (mode == ReceiveMode::kEvent) ResumeReading();  // The rest waits for other events to have their turn.
      return kOk;
    }
    const auto receive = CaptureIPPacketInfo ? ReceiveDatagramWithPacketInfo : ReceiveDatagram;
    DatagramInfo datagram;
    if (const Status status = receive(socket, receiveBuffer.MutableView(), datagram); status.Failed()) {
      return OnReceiveFailure(status);
    }
    if (datagram.size == 0) break;

    if (datagram.destination) TRY(destinationAddress.AssignBuffer(datagram.destination->ToText()));
    RenewDeadline();
    TRY(DataIn(receiveBuffer.View().first(datagram.size), datagram.source.ToText().Text(), datagram.source.Port()));
    // After each read the system posts a message for the next datagram, so reading on would only pile them up.
    if (mode == ReceiveMode::kEvent && UsesWindowsMessages()) return kOk;
  }
  return kOk;
}

Status UDPPort::OnReceiveFailure(Status error) {
  if (error == kWouldBlock || error == kNotASocket) return error;
  OnError(error,
          error == kConnectionReset ? "Destination unreachable (service unavailable?)." : "Winsock error in recv()");
  return error;
}

// Sending.

Status UDPPort::SendTo(ByteView bytes) {
  ClearError();
  if (!IsActive()) return SetError(kNotActive, "The control must be Active for this operation.");
  if (bytes.empty()) return kOk;
  if (state.remotePort == 0) {
    return SetError(kInvalidPort, "RemotePort can't be zero. Please specify a valid service port number.");
  }

  if (!SourceMACAddress.IsEmpty()) return SendRawFrame(bytes);
  if (size_t count = 0; state.useConnection) return FinishSend(socket.Send(bytes, count));
  if (!UseIPv6 && !SourceIPAddress.IsEmpty()) return SendFromSourceAddress(bytes);
  return FinishSend(SendDatagram(socket, bytes, RemoteAddress()));
}

Status UDPPort::FinishSend(Status outcome) {
  if (outcome.Ok()) RenewDeadline();
  if (outcome == kWouldBlock) ExpectWriteEvent();
  return CheckSocketCall(outcome);
}

Status UDPPort::SendFromSourceAddress(ByteView bytes) {
  SocketAddress source;
  TRY(CheckSocketCall(ResolveIPv4(SourceIPAddress.Text(), source)));
  if (SendDatagramFrom(socket, bytes, source, RemoteAddress()).Ok()) return FinishSend(kOk);
  // Deliberately no MAC address, and kept: this and all later datagrams go out as frames with the adapter's own.
  TRY(SourceMACAddress.AssignString("1"));
  return SendRawFrame(bytes);
}

Status UDPPort::SendRawFrame(ByteView bytes) {
  const SocketAddress destination = RemoteAddress();
  if (destination.IsIPv6() || destination.IsUnspecified()) {
    return SetError(kRawFrameFailed, "A raw frame needs a RemoteHost with an IPv4 address.");
  }
  SocketAddress source;
  TRY(CheckSocketCall(ResolveIPv4(SourceIPAddress.Text(), source)));
  return capture.SendUdpFrame(
      {ParseMacAddress(SourceMACAddress.Text()), AsNumber(source), static_cast<uint16_t>(GetLocalPort())},
      AsNumber(destination), destination.Port(), bytes);
}

}  // namespace tamble
