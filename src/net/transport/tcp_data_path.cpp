// How a TcpTransport receives, sends and closes.

#include <utility>

#include "framework/date_time.h"
#include "net/transport/tcp_transport.h"

namespace tamble {

// Receiving.

Status TcpTransport::SetEndOfLine(std::string_view text) {
  TRY(receiveBuffer.SetEndOfLine(text));
  if (link.connected) ResumeReading();
  return kOk;
}

void TcpTransport::SetAcceptData(bool accept) {
  ClearError();
  link.acceptData = accept;
  if (!accept) return;
  if (link.connected) {
    ResumeReading();
  } else if (HasSocket() && !link.connecting && GetTimeout() >= 0) {
    Receive(ReceiveMode::kOnce).Ignore();  // The last chance, while the disconnection is being reported.
  }
}

bool TcpTransport::WantsReadEvents() const { return !link.inReceive && (link.acceptData || firewall.IsSettingUp()); }

bool TcpTransport::MayDeliver() const {
  return !interruptRequested && !link.deliveryStopped && (link.acceptData || firewall.IsSettingUp());
}

Status TcpTransport::Receive(ReceiveMode mode) {
  if (link.inReceive) return kOk;
  link.inReceive = true;
  const Status status = OnReceive(mode);
  link.inReceive = false;

  // The system sends no further read event until the socket is read again.
  if (interruptRequested && link.connected) ResumeReadingInNextCycle();
  if (link.closePending && !link.closing) TRY(FinishClose());
  return status;
}

Status TcpTransport::OnReceive(ReceiveMode mode) {
  Deadline turn;
  if (mode == ReceiveMode::kEvent) turn.Start(GetTickCount(), MaxReceiveDataTime);

  for (;;) {
    DeliverLines();
    if (mode == ReceiveMode::kBufferedOnly) return kOk;
    if (receiveBuffer.IsFull()) TRY(DeliverUnfinishedLine());
    if (!HasSocket() || !MayDeliver() || (mode == ReceiveMode::kEvent && link.closePending)) return kOk;
    if (turn.HasPassed(GetTickCount())) {
      ResumeReading();
      return kOk;
    }

    size_t count = 0;
    TRY(ReadSocket(count));
    if (count == 0 || mode == ReceiveMode::kOnce) break;
  }

  if (mode == ReceiveMode::kEvent) RequestClose(kOk);
  DeliverLines();
  return DeliverUnfinishedLine();
}

Status TcpTransport::ReadSocket(size_t& count) {
  // Asking for all that is free moves an unfinished line to the front, which saves short reads.
  const MutableByteView room = receiveBuffer.GetFreeSpace(receiveBuffer.Capacity() - receiveBuffer.UnreadCount());
  if (const Status status = ReceiveBytes(room, count); status.Failed()) return OnReceiveFailure(status);
  if (count == 0) return kOk;

  const ByteView bytes = room.first(count);
  Record(TrafficDirection::kReceived, bytes);
  if (firewall.IsSettingUp()) return DeliverReceived(bytes, false);
  return receiveBuffer.CommitWrite(count) ? kOk : kWritePastEnd;
}

Status TcpTransport::OnReceiveFailure(Status error) {
  if (error == kWouldBlock || error == kNotASocket || !link.connected) return error;
  const bool alreadyReported = error == link.closeReason;  // The last read before closing meets it again.
  if (error != kConnectionAborted && error != kConnectionReset && !alreadyReported) {
    ByteBuffer text;
    text.AssignAll({"socket error in recv: ", error}).Ignore();
    OnError(error, text.Text());
  }
  // Polling has no close event, and a later read might take the broken stream for one that ended in order.
  if (error != Status(WSAEINTR) && HasSocket()) RequestClose(error);
  return error;
}

void TcpTransport::DeliverLines() {
  while (MayDeliver() && HasSocket()) {
    const std::optional<ByteView> line = receiveBuffer.ReadLine();
    if (!line) return;
    DeliverReceived(*line, true).Ignore();
  }
}

Status TcpTransport::DeliverUnfinishedLine() {
  if (!MayDeliver() || !HasSocket()) return kOk;
  const std::optional<ByteView> piece = receiveBuffer.TakeData();
  return piece ? DeliverReceived(*piece, false) : kOk;
}

Status TcpTransport::DeliverReceived(ByteView bytes, bool lineEnded) {
  RenewDeadline();
  const uint32_t serial = SocketSerial();
  const Status status = firewall.DataIn(bytes, lineEnded);
  if (status.Ok() || SocketSerial() != serial || !HasSocket()) return status;
  link.deliveryStopped = true;
  if (!link.closePending) CloseConnection(status).Ignore();
  return status;
}

// Under TLS the level above records the plain text instead.
void TcpTransport::Record(TrafficDirection direction, ByteView bytes) {
  if (!sslEnabled || firewall.IsSettingUp()) RecordData(direction, bytes).Ignore();
}

// Sending.

Status TcpTransport::SendRaw(ByteView bytes, SendWhen when) {
  ClearError();
  link.lastSendCount = 0;
  if (!(when == SendWhen::kTunnelIsUp ? firewall.IsTunnelUp() : link.connected)) {
    SetWinsockErrorText(kNotConnected);
    return kNotConnected;
  }

  // The system owes a write event only after it has refused a send, so a short one is followed by another.
  Status status;
  while (status.Ok() && link.lastSendCount < bytes.size()) {
    size_t count = 0;
    status = SendBytes(bytes.subspan(link.lastSendCount), count);
    if (status.Ok() && count == 0) status = kWouldBlock;
    link.lastSendCount += count;
  }

  if (link.lastSendCount > 0) {
    RenewDeadline();
    Record(TrafficDirection::kSent, bytes.first(link.lastSendCount));
  }
  if (status == kWouldBlock) {
    readyToSend = false;
    ExpectWriteEvent();
  } else if (status.Failed()) {
    SetWinsockErrorText(status);
  }
  return status;
}

int64_t TcpTransport::CurrentTransferRate() {
  const int64_t rate = sendRate.BytesPerSecond(UtcNowMs());
  return MaxTransferRate > 0 ? rate : -1;
}

Status TcpTransport::ThrottleSend() {
  while (CurrentTransferRate() > std::max<int64_t>(MaxTransferRate, 0)) {
    if (!DoEvents()) return kWaitFailed;
  }
  return kOk;
}

void TcpTransport::CountSentBytes() { sendRate.Add(UtcNowMs(), static_cast<int64_t>(GetBytesSent())); }

// Closing.

void TcpTransport::OnCloseEvent(Status error) {
  if (link.connecting) {
    Receive(ReceiveMode::kEvent).Ignore();  // It may be meant for an earlier socket that had the same handle.
    return;
  }
  link.peerClosed = true;
  CloseConnection(error).Ignore();
}

Status TcpTransport::CloseConnection(Status reason) {
  if (!HasSocket()) {
    CloseSocket();
    return kOk;
  }
  RequestClose(reason);
  return link.inReceive || link.closing ? kOk : FinishClose();
}

void TcpTransport::RequestClose(Status reason) {
  if (link.closeReason.Ok()) link.closeReason = reason;
  if (!std::exchange(link.closePending, true)) AsyncSelect(kSocketMessage, 0).Ignore();
}

Status TcpTransport::FinishClose() {
  // A handler may connect again from any report here, which leaves the new socket alone.
  const uint32_t serial = SocketSerial();
  link.closing = true;
  if (link.connected) Receive(link.peerClosed ? ReceiveMode::kToEnd : ReceiveMode::kOnce).Ignore();
  if (SocketSerial() == serial && std::exchange(link.connected, false)) firewall.Disconnected(link.closeReason);
  if (SocketSerial() != serial) return kOk;
  const Status closed = ReleaseSocket();
  CloseSocket();
  return closed;
}

void TcpTransport::CloseSocket() {
  ReleaseSocket().Ignore();
  record.Close();
  link = {};
}

}  // namespace tamble
