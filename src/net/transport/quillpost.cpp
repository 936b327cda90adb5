#include "net/transport/quillpost.h"

#include "framework/setting.h"

namespace tamble {

Status Quillpost::ResetToDefaults() {
  static_cast<QuillpostSettings&>(*this) = {};
  connectCode = disconnectCode = kOk;
  notificationText.Clear();
  receivedData.Clear();
  currentPiece = {};
  return SslTransport::Reset();
}

Status Quillpost::Config(const ConfigRequest& request, ByteBuffer& result) {
  static constexpr Setting<Quillpost> kSettings[] = {
      NumericFlag<&Quillpost::UseExtendedDST>("UseExtendedDST"),
      Flag<&Quillpost::CloseStreamAfterTransfer>("CloseStreamAfterTransfer"),
      Number<&Quillpost::ConnectionTimeout>("ConnectionTimeout"),
      Text<&Quillpost::currentPiece, kReadOnly>("TransferText"),
      Text<&Quillpost::ALPNExtension>("ALPNExtension"),
      NumericFlag<&Quillpost::MaskSensitiveData>("MaskSensitiveData"),
      NumericFlag<&Quillpost::MaskSensitiveData>("MaskSensitive"),
      NumericFlag<kMember<&Quillpost::auth, &SocketAuthSettings::UseNTLMV2>>("UseNTLMV2"),
  };
  if (const auto* setting = FindSetting(kSettings, request)) return setting->apply(*this, request, result);
  return SslTransport::Config(request, result);
}

// Connecting.

Status Quillpost::Connect(std::string_view host, int32_t port) {
  TRY(SwitchTlsOff());
  if (IsBlocking()) StartDeadline();
  TRY(SetRemoteHost(host));
  TRY(SetRemotePort(port));
  return IsBlocking() ? Quillpost::BlockingConnect() : SslTransport::SetConnected(true);
}

Status Quillpost::SetConnected(bool connect) {
  if (connect) TRY(SwitchTlsOff());
  if (IsBlocking()) StartDeadline();
  if (!connect || !IsBlocking()) return SslTransport::SetConnected(connect);
  TRY(Quillpost::BlockingConnect());
  SetAcceptData(true);
  return kOk;
}

Status Quillpost::SwitchTlsOff() {
  return startMode == TlsStartMode::kExplicit || startMode == TlsStartMode::kNone ? SetSSLEnabled(false) : kOk;
}

Status Quillpost::BlockingConnect() {
  interruptRequested = false;
  if (IsConnected()) return kOk;

  receivedData.Clear();
  connectCode = kOk;
  SetAcceptData(false);  // Data waits until the connection is complete.
  Status status = SslTransport::SetConnected(true);
  const bool wasAlreadyConnecting = status == kAlreadyConnected;
  if (status.Ok()) status = AwaitConnectionWithinItsTimeout();

  ByteBuffer text;  // Both of the next steps overwrite the error text.
  text.AssignString(ErrorText()).Ignore();
  if (status.Failed() && !IsConnected() && !wasAlreadyConnecting) SslTransport::SetConnected(false).Ignore();
  SetAcceptData(true);
  return status.Ok() ? kOk : SetError(status, text.Text());
}

Status Quillpost::AwaitConnectionWithinItsTimeout() {
  if (ConnectionTimeout <= 0) {
    StartDeadline();
    return AwaitConnection();
  }
  const int32_t timeout = GetTimeout();
  const Deadline operationDeadline = deadline;
  SetTimeout(ConnectionTimeout);
  StartDeadline();
  const Status status = AwaitConnection();
  SetTimeout(timeout);
  deadline = operationDeadline;
  RenewDeadline();
  return status;
}

Status Quillpost::AwaitConnection() {
  while (connectCode.Ok() && !IsConnected()) {
    if (!HasSocket()) return SetError(kPeerDisconnected, "Peer disconnected");
    if (!DoEvents()) return kWaitFailed;
  }
  return connectCode.Ok() ? kOk : SetError(connectCode, notificationText.Text());
}

Status Quillpost::Disconnect() {
  interruptRequested = false;
  if (!IsConnected()) return kOk;
  TRY(FlushTlsOutput());
  TRY(SslTransport::SetConnected(false));

  interruptRequested = false;
  disconnectCode = kOk;
  while (IsConnected() && !IsClosing() && disconnectCode.Ok()) {
    if (!DoEvents()) return kWaitFailed;
  }
  return disconnectCode;
}

// Sending.

Status Quillpost::Send(ByteView bytes) {
  if (GetTimeout() == 0) return SendThroughSchannel(bytes);
  TRY(SendBuffer(bytes, true, false));
  if (!SingleLineMode) SetAcceptData(true);
  return kOk;
}

Status Quillpost::SendBuffer(ByteView bytes, bool progress, bool hooks) {
  interruptRequested = false;
  if (bytes.empty()) return kOk;
  if (hooks) TRY(OnBeforeSend(bytes));
  TRY(SendEverything(bytes, progress));
  return hooks ? OnAfterSend(bytes) : kOk;
}

// TLS may take only a part and succeed, or take all and still have records to write; so neither result says it all.
Status Quillpost::SendEverything(ByteView bytes, bool progress) {
  for (size_t sent = 0;;) {
    TRY(ThrottleSend());
    const Status status = SendThroughSchannel(bytes.subspan(sent));
    if (status.Failed() && status != kWouldBlock) return status;
    CountSentBytes();
    sent += GetBytesSent();
    if (status.Ok() && sent == bytes.size()) return kOk;
    if (status.Ok() && GetBytesSent() > 0) continue;

    if (!DoEvents()) return kWaitFailed;
    if (progress) TRY(OnSendProgress(static_cast<int64_t>(sent)));
  }
}

Status Quillpost::SendInPieces(ByteView bytes, size_t pieceSize, bool hooks) {
  Status status;
  for (size_t sent = 0; status.Ok() && sent < bytes.size();) {
    const ByteView piece = bytes.subspan(sent, std::min(std::max<size_t>(pieceSize, 1), bytes.size() - sent));
    currentPiece = piece;
    status = SendBuffer(piece, false, hooks);
    sent += piece.size();
    if (status.Ok()) status = OnSendProgress(static_cast<int64_t>(sent));
  }
  currentPiece = {};
  return status;
}

// Notifications.

Status Quillpost::SetErrorAndReturn(Status code, std::string_view text) {
  if (code.Failed()) {
    connectCode = code;
    notificationText.AssignString(text).Ignore();
  }
  return SslTransport::SetErrorAndReturn(code, text);
}

void Quillpost::NotifyConnected(Status outcome) {
  connectCode = outcome;
  notificationText.AssignString(ErrorText()).Ignore();
  SslTransport::NotifyConnected(outcome);
}

void Quillpost::NotifyDisconnected(Status reason) {
  disconnectCode = reason;
  SslTransport::NotifyDisconnected(reason);
}

Status Quillpost::DataIn(ByteView bytes, bool lineEnded) {
  const Status status = receivedData.Append(bytes);
  if (status.Failed()) RaiseError(status, "Out of memory in DataIn [Quillpost].");
  if (lineEnded && SingleLineMode) SetAcceptData(false);
  return status;
}

}  // namespace tamble
