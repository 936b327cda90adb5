#pragma once

#include "net/tcp_transport.h"

namespace tamble {

/// The level that puts TLS on a TCP connection when it is enabled, and turns the reports from below into the events
/// of a component.
class SslTransport : public TcpTransport {
 public:
  Status Reset();
  Status Config(const ConfigRequest& request, ByteBuffer& result) override;

  /// Moves the end-of-line text and `MaxLineLength` to the buffer that application data will pass through.
  Status SetSSLEnabled(bool enable);
  /// Starts connecting, or closes with `reason`. It never waits.
  Status SetConnected(bool connect, Status reason = kOk);
  /// With TLS enabled, only once the handshake is complete.
  bool IsConnected() const override;

  /// As at the TCP level, but for application data.
  Status SetEndOfLine(std::string_view text);
  void SetAcceptData(bool accept);

  /// Sends application data, protected if TLS is enabled. GetBytesSent tells how much was taken, whatever the result.
  Status SendThroughSchannel(ByteView bytes);
  /// Waits until protected bytes that the socket would not take have gone out.
  Status FlushTlsOutput();

  /// The application protocols to offer, and the one that the server chose.
  ByteBuffer20 ALPNExtension;
  ByteBuffer20 negotiatedProtocol;
  bool ParseSSLServerCert = false;

 protected:
  SslTransport() = default;

  // What a level above may intercept before it becomes an event.

  virtual void NotifyConnected(Status outcome);
  virtual void NotifyDisconnected(Status reason);
  /// Application data: a line without its end, or a piece. This is what a component overrides, never OnDataIn.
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
  // Final, because these carry protected bytes: an override above would bypass TLS.
  void OnConnectResult(Status outcome) final;
  void OnDisconnected(Status reason) final;
  Status OnDataIn(ByteView bytes, bool lineEnded) final;
  void OnError(Status code, std::string_view text) final { RaiseError(code, text); }
  void OnReadyToSend() final;
  void OnConnectionStatus(std::string_view event, Status code) final;

  ByteBuffer Describe(Status code);
  Status RefuseTls();

  /// Decrypted data that has not been handed on.
  LineBuffer tlsLines;
  bool acceptPlaintext = true;
};

}  // namespace tamble
