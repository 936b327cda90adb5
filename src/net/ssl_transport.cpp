#include "net/ssl_transport.h"

#include "framework/setting.h"

namespace tamble {
namespace {

/// Holds the largest TLS record (RFC 5246, 6.2.3), so that one read can bring a whole one.
constexpr size_t kProtectedBufferSize = 5 + 16384 + 2048;

/// Makes `to` split as `from` did, and leaves `from` raw with room for `capacity` bytes. Both end up empty: bytes from
/// before a change of protection must never pass for bytes from after it.
Status HandOver(LineBuffer& from, LineBuffer& to, size_t capacity) {
  TRY(to.Allocate(from.Capacity()));
  to.SetLineMode(from.IsLineMode());
  TRY(to.SetEndOfLine(from.EndOfLine()));
  from.SetLineMode(false);
  return from.Allocate(capacity);
}

}  // namespace

Status SslTransport::Reset() {
  TRY(TcpTransport::Reset());
  ALPNExtension.Clear();
  negotiatedProtocol.Clear();
  ParseSSLServerCert = false;
  startMode = TlsStartMode::kNone;
  acceptPlaintext = true;
  tlsLines.Reset();
  return kOk;
}

Status SslTransport::Config(const ConfigRequest& request, ByteBuffer& result) {
  static constexpr Setting<SslTransport> kSettings[] = {
      Flag<&SslTransport::ParseSSLServerCert>("ParseSSLServerCert"),
  };
  if (const auto* setting = FindSetting(kSettings, request)) return setting->apply(*this, request, result);
  return TcpTransport::Config(request, result);
}

Status SslTransport::SetSSLEnabled(bool enable) {
  if (enable == sslEnabled) return kOk;
  TRY(enable ? HandOver(receiveBuffer, tlsLines, kProtectedBufferSize) : HandOver(tlsLines, receiveBuffer, 0));
  sslEnabled = enable;
  return kOk;
}

// Not built yet: TLS itself. Every path that would need it ends here, so that nothing ever crosses in plain text.
Status SslTransport::RefuseTls() { return SetError(kTlsUnavailable, "TLS is not available."); }

Status SslTransport::SetConnected(bool connect, Status reason) {
  if (!connect) return CloseConnection(reason);
  return sslEnabled ? RefuseTls() : TcpTransport::Connect(true);
}

bool SslTransport::IsConnected() const { return !sslEnabled && TcpTransport::IsConnected(); }

Status SslTransport::SetEndOfLine(std::string_view text) {
  if (!sslEnabled) return TcpTransport::SetEndOfLine(text);
  ClearError();
  return tlsLines.SetEndOfLine(text);
}

void SslTransport::SetAcceptData(bool accept) {
  acceptPlaintext = accept;
  // A handshake needs the peer's bytes whatever the application wants.
  if (!sslEnabled || IsConnected()) TcpTransport::SetAcceptData(accept);
}

Status SslTransport::SendThroughSchannel(ByteView bytes) { return sslEnabled ? RefuseTls() : SendRaw(bytes); }

Status SslTransport::FlushTlsOutput() { return sslEnabled ? RefuseTls() : kOk; }

void SslTransport::OnConnectResult(Status outcome) {
  OnConnectionStatus(outcome.Ok() ? "Remote host connection complete." : "Remote host connection failed.", outcome);
  NotifyConnected(outcome.Ok() && sslEnabled ? RefuseTls() : outcome);
}

void SslTransport::OnDisconnected(Status reason) {
  OnConnectionStatus("Remote host disconnected.", reason);
  NotifyDisconnected(reason);
}

Status SslTransport::OnDataIn(ByteView bytes, bool lineEnded) {
  return sslEnabled ? RefuseTls() : DataIn(bytes, lineEnded);
}

void SslTransport::OnReadyToSend() {
  if (!IsConnected()) return;
  readyToSend = true;
  RaiseReadyToSend();
}

void SslTransport::OnConnectionStatus(std::string_view event, Status code) {
  RaiseConnectionStatus(event, code, Describe(code).Text());
}

void SslTransport::NotifyConnected(Status outcome) { RaiseConnected(outcome, Describe(outcome).Text()); }

void SslTransport::NotifyDisconnected(Status reason) { RaiseDisconnected(reason, Describe(reason).Text()); }

// A copy, because the handler of an event may change the error text.
ByteBuffer SslTransport::Describe(Status code) {
  if (code.Failed() && code != kFirewallError && ErrorText().empty()) SetWinsockErrorText(code);
  ByteBuffer description;
  description.AssignString(code.Ok() ? "OK" : ErrorText()).Ignore();
  return description;
}

}  // namespace tamble
