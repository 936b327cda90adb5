// How application data passes through an SslTransport.

#include "net/transport/ssl_transport.h"

namespace tamble {
namespace {

/// With less room than this, an unfinished line is handed on as a piece.
constexpr size_t kLeastLineRoom = 256;

size_t RoomIn(const LineBuffer& lines) { return lines.Capacity() - lines.UnreadCount(); }

}  // namespace

// Receiving. Data is handed on only inside Receive or after the last one, so a delivery never starts within another.

Status SslTransport::SetEndOfLine(std::string_view text) {
  if (!sslEnabled) return TcpTransport::SetEndOfLine(text);
  ClearError();
  TRY(tlsLines.SetEndOfLine(text));
  return IsConnected() ? Receive(ReceiveMode::kBufferedOnly) : kOk;
}

void SslTransport::SetAcceptData(bool accept) {
  session.acceptData = accept;
  if (!sslEnabled || IsConnected()) TcpTransport::SetAcceptData(accept);
}

Status SslTransport::OnReceive(ReceiveMode mode) {
  if (sslEnabled && IsConnected()) ProcessPlaintext();
  return TcpTransport::OnReceive(mode);
}

Status SslTransport::OnTlsBytes(ByteView bytes) {
  if (session.state == SslState::kIdle) return kNotConnected;
  if (const Status status = provider->ReceiveData(bytes); status.Failed()) {
    FailTls(status);
    return status;
  }
  if (!IsTlsRunning() || !provider->ReceivedCloseNotify()) return kOk;
  session.endedByCloseNotify = true;
  StopTls();
  return CloseConnection();
}

void SslTransport::OnTlsData(ByteView data) {
  RecordData(TrafficDirection::kReceived, data).Ignore();
  if (StorePlaintext(data).Ok()) return ProcessPlaintext();
  constexpr std::string_view kText = "Out of memory [ssllb]. Aborting connection.";
  RaiseError(kOutOfMemory, kText);
  SetTlsError(kOutOfMemory, kText);
  FailTls(kOutOfMemory);
}

Status SslTransport::StorePlaintext(ByteView data) {
  return session.tlsOverflow.IsEmpty() && tlsLines.Write(data) ? kOk : session.tlsOverflow.Append(data);
}

/// `isLast` hands on everything, whatever `AcceptData` says.
void SslTransport::ProcessPlaintext(bool isLast) {
  while (!session.deliveryStopped && (session.acceptData || isLast)) {
    if (const std::optional<ByteView> line = tlsLines.ReadLine()) {
      if (!Deliver(*line, !tlsLines.EndOfLine().empty())) return;
    } else if (!RefillLines()) {
      if (RoomIn(tlsLines) >= kLeastLineRoom && !isLast) return;
      const std::optional<ByteView> piece = tlsLines.TakeData();
      if (!piece || !Deliver(*piece, false)) return;
    }
  }
}

/// False when delivery is to stop: the application has failed, or has closed the connection.
bool SslTransport::Deliver(ByteView bytes, bool lineEnded) {
  const uint32_t serial = SocketSerial();
  const Status status = DataIn(bytes, lineEnded);
  if (SocketSerial() != serial || !HasSocket()) return false;
  if (status.Ok()) return true;
  session.deliveryStopped = true;
  if (!IsClosing()) Abort(status).Ignore();
  return false;
}

bool SslTransport::RefillLines() {
  const size_t count = std::min(session.tlsOverflow.Length(), RoomIn(tlsLines));
  if (count == 0 || !tlsLines.Write(session.tlsOverflow.View().first(count))) return false;
  session.tlsOverflow.RemoveFront(count);
  return true;
}

/// The connection is over: what has been held back, in the socket or here, is handed on now or never.
void SslTransport::ReceiveRemainder() {
  if (session.state == SslState::kIdle) return;
  if (session.state == SslState::kEstablished && !session.acceptData) {
    TcpTransport::SetAcceptData(true);
    Receive(ReceiveMode::kToEnd).Ignore();
  }
  ProcessPlaintext(true);
}

// Sending.

Status SslTransport::SendThroughSchannel(ByteView bytes) {
  if (!sslEnabled) return SendRaw(bytes);
  ClearError();
  size_t sent = 0;
  const Status status = IsConnected() ? provider->Send(bytes, sent) : kNotConnected;
  session.lastSendCount = sent;
  if (sent > 0) RecordData(TrafficDirection::kSent, bytes.first(sent)).Ignore();
  if (status == kWouldBlock) readyToSend = false;
  if (status == kNotConnected) SetWinsockErrorText(status);
  return status;
}

size_t SslTransport::GetBytesSent() const {
  return sslEnabled && !firewall.IsSettingUp() ? session.lastSendCount : TcpTransport::GetBytesSent();
}

Status SslTransport::SendRaw(ByteView bytes, size_t& sent) {
  const Status status = SendRaw(bytes);
  sent = TcpTransport::GetBytesSent();
  if (status.Failed() && status != kWouldBlock && session.failure.Ok())
    session.errorText.AssignString(ErrorText()).Ignore();
  return status;
}

Status SslTransport::FlushTlsOutput() {
  while (sslEnabled && IsConnected() && GetTimeout() != 0 && provider->Flush() == kWouldBlock) {
    if (!DoEvents()) return kWaitFailed;
  }
  return kOk;
}

void SslTransport::OnReadyToSend() {
  if ((IsTlsRunning() && provider->Flush().Failed()) || !IsConnected()) return;
  readyToSend = true;
  RaiseReadyToSend();
}

}  // namespace tamble
