#pragma once

#include "cert/certificate.h"
#include "net/schannel/schannel_provider.h"
#include "net/transport/engine_provider.h"
#include "net/transport/tcp_transport.h"

namespace tamble {

/// The level that puts TLS on a TCP connection when it is enabled, and turns the reports from below into the events
/// of a component. Windows runs the protocol unless `UseInternalSecurityAPI` chooses our own engine.
///
/// While TLS is enabled, no byte of the application crosses the socket unprotected, in either direction. A failure of
/// TLS closes the connection with its code and leaves its text as the component's error.
class SslTransport : public TcpTransport, private SchannelOwner, private TlsTransportView {
 public:
  Status Reset();
  Status Config(const ConfigRequest& request, ByteBuffer& result) override;

  /// Moves the end-of-line text and `MaxLineLength` to the buffer that application data will pass through. Switching
  /// TLS off is refused while a socket exists.
  Status SetSSLEnabled(bool enable);
  /// Starts connecting, or closes with `reason`. It never waits: with `Linger` on, an orderly close gives kWouldBlock
  /// as long as protected bytes are unsent.
  Status SetConnected(bool connect, Status reason = kOk);
  /// With TLS enabled, only once the handshake is complete.
  bool IsConnected() const override;
  void CloseSocket() override;
  /// Ends the TLS session, unless `GracefullyShutDownSSL` leaves that to the disconnect. The socket stays open, but
  /// carries no more data. kWouldBlock as long as protected bytes are unsent.
  Status ShutdownTls();

  /// As at the TCP level, but for application data.
  Status SetEndOfLine(std::string_view text);
  void SetAcceptData(bool accept);

  /// Sends application data, protected if TLS is enabled. GetBytesSent tells how much was taken, whatever the result.
  Status SendThroughSchannel(ByteView bytes);
  size_t GetBytesSent() const override;
  /// With a Timeout, waits until protected bytes that the socket would not take have gone out.
  Status FlushTlsOutput();
  using TcpTransport::SendRaw;

  /// Makes `localCertificate` the one that `encoded` holds.
  Status LoadCertificate(ByteView encoded);
  /// Lets our own engine resume the session of `other`.
  Status TakeTlsSettings(const SslTransport& other);
  CtxtHandle* SecurityContextHandle() override { return schannel.SecurityContextHandle(); }

  /// The application protocols to offer, and the one that the server chose.
  ByteBuffer20 ALPNExtension;
  ByteBuffer20 negotiatedProtocol;
  /// Shows the certificate to the owner, unchecked, as soon as it arrives. Only the event's consent lets Windows go on.
  bool ParseSSLServerCert = false;
  /// What we present to a server that asks, with its private key.
  Certificate localCertificate;
  /// The one that the last certificate event was about.
  Certificate serverCertificate;

 protected:
  SslTransport() = default;

  // What a level above may intercept before it becomes an event.

  virtual void NotifyConnected(Status outcome);
  virtual void NotifyDisconnected(Status reason);
  /// Application data: a line without its end, or a piece. This is what a component overrides, never OnDataIn. As
  /// there, a failure is the component's own: delivery stops, and the connection closes unless it is closing already.
  virtual Status DataIn(ByteView /*bytes*/, bool /*lineEnded*/) { return kOk; }

  // The events. A description is "OK", or the error text.

  virtual void RaiseConnected(Status /*outcome*/, std::string_view /*description*/) {}
  virtual void RaiseDisconnected(Status /*reason*/, std::string_view /*description*/) {}
  virtual void RaiseError(Status /*code*/, std::string_view /*text*/) {}
  virtual void RaiseReadyToSend() {}
  virtual void RaiseConnectionStatus(std::string_view /*event*/, Status /*code*/, std::string_view /*description*/) {}
  virtual void RaiseSslStatus(std::string_view /*text*/) {}
  /// What is left in `accept` is the verdict.
  virtual void RaiseServerCertificate(ByteView /*encoded*/, std::string_view /*subject*/, std::string_view /*issuer*/,
                                      std::string_view /*status*/, bool& /*accept*/) {}

  LineBuffer& ApplicationBuffer() final { return sslEnabled ? tlsLines : receiveBuffer; }

  enum class TlsStartMode : uint8_t { kAutomatic, kImplicit, kExplicit, kNone };
  TlsStartMode startMode = TlsStartMode::kNone;

 private:
  enum class SslState : uint8_t { kIdle, kHandshaking, kEstablished, kEnded };

  /// All that ends with the socket.
  struct Session {
    SslState state = SslState::kIdle;
    bool acceptData = true;
    bool endedByCloseNotify = false;
    /// The application has failed a delivery.
    bool deliveryStopped = false;
    /// A handshake that failed is being reported, and the connection is to close after it.
    bool reportingFailure = false;
    size_t lastSendCount = 0;
    /// Decrypted data that comes after that of `tlsLines`, which had no room for it.
    ByteBuffer tlsOverflow;
    /// Why TLS closed the connection. The component's own error does not outlast the next send.
    Status failure;
    ByteBuffer errorText;
  };

  // The reports from below. Final, because these carry protected bytes: an override above would bypass TLS.

  void OnConnectResult(Status outcome) final;
  void OnDisconnected(Status reason) final;
  Status OnReceive(ReceiveMode mode) final;
  Status OnDataIn(ByteView bytes, bool lineEnded) final {
    return sslEnabled ? OnTlsBytes(bytes) : DataIn(bytes, lineEnded);
  }
  void OnError(Status code, std::string_view text) final { RaiseError(code, text); }
  void OnReadyToSend() final;
  void OnConnectionStatus(std::string_view event, Status code) final;

  // The reports of the provider.

  Status SendRaw(ByteView bytes, size_t& sent) final;
  void OnTlsData(ByteView data) final;
  void OnTlsHandshakeComplete() final;
  void OnTlsRenegotiated() final { OnReadyToSend(); }
  void OnTlsNegotiated(const TlsNegotiatedValues& values) final;
  void OnTlsLog(std::string_view text) final { RaiseSslStatus(text); }
  void OnTlsError(Status code, std::string_view text) final { RaiseError(code, text); }
  void SetTlsError(Status code, std::string_view text) final;
  void OnPeerCertificate(ByteView encoded, Certificate& certificate, uint32_t code, std::string_view text,
                         bool& accept) final;
  void OnPlatformPeerCertificate(ByteView der, const PlatformVerdict& verdict, bool& accept) final;

  // What the providers read of this transport.

  Component& TlsErrorHolder() final { return *this; }
  std::string_view TlsServerName() const final { return ServerName(); }
  std::string_view TlsApplicationProtocols() const final { return ALPNExtension.Text(); }
  bool ShowsCertificateUnchecked() const final { return ParseSSLServerCert; }
  const SslProviderSettings& TlsProviderSettings() const final { return sslProvider; }
  const SslConnectionSettings& TlsConnectionSettings() const final { return ssl; }
  Certificate& TlsLocalCertificate() final { return localCertificate; }

  // ssl_transport.cpp
  bool UsesOwnEngine() const { return provider == &engine; }
  bool IsTlsRunning() const {
    return session.state == SslState::kHandshaking || session.state == SslState::kEstablished;
  }
  Status ConnectForTls();
  Status StartTls();
  void OnConnectFailed(Status outcome);
  Status CloseInOrder();
  void FailTls(Status code);
  Status Abort(Status reason);
  bool IsReportingClose() const override { return session.reportingFailure || TcpTransport::IsReportingClose(); }
  void StopTls(bool byPeer = false);
  void OnHandshakeCut(Status reason);
  ByteBuffer Describe(Status code);

  // ssl_data_path.cpp
  Status OnTlsBytes(ByteView bytes);
  Status StorePlaintext(ByteView data);
  void ProcessPlaintext(bool isLast = false);
  bool Deliver(ByteView bytes, bool lineEnded);
  bool RefillLines();
  void ReceiveRemainder();

  EngineProvider engine{*this, *this};
  SchannelProvider schannel{*this, *this};
  /// The one of the two that runs the present or the last connection.
  TlsProvider* provider = &schannel;
  Session session;
  /// Decrypted data that has not been handed on.
  LineBuffer tlsLines;
};

}  // namespace tamble
