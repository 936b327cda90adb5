// How an SslTransport starts and ends TLS, and tells of it.

#include "net/transport/ssl_transport.h"

#include "framework/setting.h"
#include "net/schannel/algorithms.h"

namespace tamble {
namespace {

/// Holds the largest TLS record (RFC 5246, 6.2.3), so that one read can bring a whole one.
constexpr size_t kLargestRecord = kRecordHeaderLength + kMaxFragmentLength + 2048;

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
  StopTls();
  schannel.FreeSchannelCredentials();
  session = {};
  tlsLines.Reset();
  ALPNExtension.Clear();
  negotiatedProtocol.Clear();
  ParseSSLServerCert = false;
  localCertificate.Clear();
  serverCertificate.Clear();
  startMode = TlsStartMode::kNone;
  return TcpTransport::Reset();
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
  if (enable) {
    TRY(HandOver(receiveBuffer, tlsLines, std::max(receiveBuffer.Capacity(), kLargestRecord)));
  } else {
    TRY(RefuseWhileConnected());
    TRY(HandOver(tlsLines, receiveBuffer, 0));
  }
  sslEnabled = enable;
  return kOk;
}

Status SslTransport::LoadCertificate(ByteView encoded) {
  const Status status = localCertificate.Load(encoded);
  return status.Ok() ? kOk : SetError(status, localCertificate.ErrorText());
}

Status SslTransport::TakeTlsSettings(const SslTransport& other) {
  TRY(RefuseWhileConnected());
  sslProvider.ReuseSSLSession = true;
  return engine.CopySettingsFrom(other.engine);
}

bool SslTransport::IsConnected() const {
  return TcpTransport::IsConnected() && (!sslEnabled || session.state == SslState::kEstablished);
}

Status SslTransport::SetConnected(bool connect, Status reason) {
  if (connect) return sslEnabled ? ConnectForTls() : TcpTransport::Connect(true);
  if (!sslEnabled || !HasSocket()) return CloseConnection(reason);
  return reason.Ok() ? CloseInOrder() : Abort(reason);
}

// Connecting.

Status SslTransport::ConnectForTls() {
  TRY(MakeWayForConnection());
  CheckSslProvider(sslProvider.internalTlsReasons);
  TRY(CheckSslProtocolsForInternalEngine(sslProvider.internalTlsReasons, true, sslProvider.SSLEnabledProtocols, *this));
  if (sslProvider.UseInternalSecurityAPI()) {
    provider = &engine;
  } else {
    provider = &schannel;
    TRY(schannel.AcquireSchannelCredentials());
  }
  RaiseSslStatus("Attempting to connect to server.");
  return TcpTransport::Connect(true);
}

void SslTransport::OnConnectResult(Status outcome) {
  OnConnectionStatus(outcome.Ok() ? "Remote host connection complete." : "Remote host connection failed.", outcome);
  if (!sslEnabled) return NotifyConnected(outcome);
  if (outcome.Failed()) return OnConnectFailed(outcome);
  if (!TcpTransport::IsConnected() || IsClosing()) return;  // The handler of the event has closed the connection.
  if (const Status status = StartTls(); status.Failed()) FailTls(status);
}

void SslTransport::OnConnectFailed(Status outcome) {
  if (UsesOwnEngine()) {
    startMode = TlsStartMode::kAutomatic;
  } else {
    schannel.FreeSchannelCredentials();
  }
  OnConnectionStatus("Connection to host failed.", outcome);
  NotifyConnected(outcome);
}

Status SslTransport::StartTls() {
  session.state = SslState::kHandshaking;
  negotiatedProtocol.Clear();
  TRY(tlsLines.Allocate(tlsLines.Capacity()));
  TRY(ValidateEnabledCipherSuites(UsesOwnEngine() ? IsKnownCipherSuiteName : IsSchannelAlgorithmName,
                                  sslProvider.SSLEnabledCipherSuites.Text(), session.errorText));
  TcpTransport::SetAcceptData(true);  // A handshake needs the peer's bytes whatever the application wants.
  return provider->Start();
}

void SslTransport::OnTlsHandshakeComplete() {
  if (session.state != SslState::kHandshaking) return;
  if (const Status status = negotiatedProtocol.AssignString(provider->NegotiatedProtocol()); status.Failed()) {
    return FailTls(status);
  }
  session.state = SslState::kEstablished;
  session.errorText.Clear();
  TcpTransport::SetAcceptData(session.acceptData);
  OnConnectionStatus("SSL handshake complete.", kOk);
  if (session.state != SslState::kEstablished) return;
  NotifyConnected(kOk);
  OnReadyToSend();
}

void SslTransport::OnTlsNegotiated(const TlsNegotiatedValues& values) {
  ssl.SSLNegotiatedVersion.AssignString(values.version).Ignore();
  ssl.SSLNegotiatedCipher.AssignString(values.cipher).Ignore();
  ssl.SSLNegotiatedCipherSuite.AssignString(values.cipherSuite).Ignore();
  ssl.SSLNegotiatedKeyExchange.AssignString(values.keyExchange).Ignore();
  ssl.SSLNegotiatedKeySize = static_cast<int32_t>(values.keySize);
  ssl.SSLNegotiatedKeyExchangeSize = static_cast<int32_t>(values.keyExchangeSize);
}

void SslTransport::OnPeerCertificate(ByteView encoded, Certificate& certificate, uint32_t /*code*/,
                                     std::string_view text, bool& accept) {
  serverCertificate.LoadEncoded(certificate.GetEncoded()).Ignore();
  RaiseServerCertificate(encoded, certificate.Subject(), certificate.Issuer(), text, accept);
}

void SslTransport::OnPlatformPeerCertificate(ByteView der, const PlatformVerdict& verdict, bool& accept) {
  serverCertificate.LoadEncoded(der).Ignore();
  RaiseServerCertificate(verdict.certificateText, verdict.subject.Text(), verdict.issuer.Text(),
                         verdict.statusText.Text(), accept);
}

// Closing.

Status SslTransport::CloseInOrder() {
  if (session.state == SslState::kEstablished) {
    if (provider->Flush() == kWouldBlock && IsLingerOn()) {
      return SetError(kWouldBlock, "Operation would block (to force disconnection, set Linger to FALSE).");
    }
    session.state = SslState::kEnded;
    provider->SendCloseNotify().Ignore();
    Receive(ReceiveMode::kOnce).Ignore();
    ClearError();
  }
  StopTls();
  return CloseConnection();
}

Status SslTransport::ShutdownTls() {
  if (!sslEnabled || !IsConnected() || ssl.GracefullyShutDownSSL) return kOk;
  TRY(provider->Flush());
  const Status status = provider->SendCloseNotify();
  StopTls();
  return status;
}

void SslTransport::SetTlsError(Status code, std::string_view text) {
  session.errorText.AssignString(text).Ignore();
  SetError(code, session.errorText.Text()).Ignore();
}

void SslTransport::FailTls(Status code) {
  if (!IsTlsRunning()) return;
  // Callers have always seen the engine's -1 as the failure of the handshake or of a record: the peer has been told,
  // or a list setting names nothing, which the engine finds only when it reads the list and gives as a plain refusal.
  // What the engine answers itself has codes of its own, so that none of it is taken for either.
  if (code == kTlsFatalAlertSent || code == kFailed) {
    code = session.state == SslState::kHandshaking ? kTlsHandshakeFailed : kTlsBadRecord;
  }
  session.failure = code;
  Abort(SetError(code, session.errorText.Text())).Ignore();
}

Status SslTransport::Abort(Status reason) {
  const bool wasConnecting = session.state == SslState::kIdle || session.state == SslState::kHandshaking;
  StopTls();
  if (wasConnecting) {
    OnConnectionStatus("SSL handshake failed.", reason);
    // The handler may try another server at once, which drops this connection without a further report.
    const uint32_t serial = SocketSerial();
    session.reportingFailure = true;
    NotifyConnected(reason);
    if (SocketSerial() != serial) return kOk;
    session.reportingFailure = false;
  }
  return CloseConnection(reason);
}

void SslTransport::StopTls(bool byPeer) {
  session.state = SslState::kEnded;
  provider->Stop(byPeer);
}

void SslTransport::CloseSocket() {
  StopTls();
  session = {};
  TcpTransport::CloseSocket();
}

void SslTransport::OnDisconnected(Status reason) {
  if (sslEnabled) {
    ReceiveRemainder();
    // All has arrived, whatever the socket says: a peer that has already closed resets it on our own close_notify.
    if (session.endedByCloseNotify) reason = kOk;
    if (session.failure.Failed()) reason = SetError(session.failure, session.errorText.Text());
    // A peer may close without close_notify, but a record that breaks off shows that data is missing.
    if (reason.Ok() && session.state == SslState::kEstablished && provider->HasPartialRecord())
      reason = kConnectionAborted;
  }
  OnConnectionStatus("Remote host disconnected.", reason);
  if (!sslEnabled) return NotifyDisconnected(reason);

  const bool wasHandshaking = session.state == SslState::kHandshaking;
  if (wasHandshaking && !UsesOwnEngine()) return OnHandshakeCut(reason);
  StopTls(true);
  if (wasHandshaking) SetErrorAndReturn(kPeerDisconnected, session.errorText.Text()).Ignore();
  OnConnectionStatus("SSL connection terminated.", reason);
  NotifyDisconnected(reason);
}

void SslTransport::OnHandshakeCut(Status reason) {
  StopTls(true);
  SetError(kPeerDisconnected, {"Server disconnected before handshake completion [", reason, ']'}).Ignore();
  RaiseError(kPeerDisconnected, Describe(kPeerDisconnected).Text());
  OnConnectionStatus("SSL handshake failed.", kFailed);
  NotifyConnected(kPeerDisconnected);
}

// Events.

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
