#pragma once

#include "cert/platform/platform_verification.h"
#include "net/schannel/security_context.h"
#include "net/tls_provider.h"
#include "net/tls_transport_view.h"

namespace tamble {

/// A TlsOwner who also hears of certificates in the words of Windows.
class SchannelOwner : public TlsOwner {
 public:
  /// `accept` comes in as our verdict, and what the owner leaves in it holds.
  virtual void OnPlatformPeerCertificate(ByteView der, const PlatformVerdict& verdict, bool& accept) = 0;

 protected:
  ~SchannelOwner() = default;
};

/// TLS through Schannel, the provider of Windows, under the settings of a transport.
///
/// Any report may end in Stop. So input is consumed before the owner hears of it, and whatever follows a report goes
/// through `context`, which refuses once it is deleted.
class SchannelProvider final : public TlsProvider {
 public:
  SchannelProvider(TlsTransportView& transport, SchannelOwner& owner) : transport(transport), owner(owner) {}

  /// Must come before Start. A failure is the transport's error.
  Status AcquireSchannelCredentials();
  void FreeSchannelCredentials() { credentials.Free(); }
  CtxtHandle* SecurityContextHandle() { return context.Handle(); }

  Status Start() override { return StartSchannelHandshake(); }
  Status ReceiveData(ByteView bytes) override;
  Status Send(ByteView data, size_t& sent) override;
  Status Flush() override;
  Status SendCloseNotify() override { return ShutdownSchannel(); }
  void Stop(bool byPeer) override;

  bool ReceivedCloseNotify() const override { return connection.receivedCloseNotify; }
  bool HasPartialRecord() const override { return !connection.input.IsEmpty(); }
  std::string_view NegotiatedProtocol() const override { return connection.negotiatedProtocol.Text(); }

 private:
  enum class Phase : uint8_t { kClosed, kHandshaking, kEstablished, kRenegotiating };

  /// What lasts from one Start to the next.
  struct Connection {
    ByteBuffer input;
    /// How much of `input` Schannel has taken.
    size_t inputOffset = 0;
    /// Records that are ready for the socket, in order.
    ByteBuffer pendingOutput;
    SecPkgContext_StreamSizes streamSizes{};
    ByteBuffer encryptionRoom;

    /// A copy of what the server has sent, kept while one of the next two messages is looked for.
    ByteBuffer serverFlight;
    bool awaitsHello = true;
    bool awaitsCertificate = false;
    bool retriedWithoutCertificate = false;

    bool isTls13 = false;
    ByteBuffer20 cipherSuite;
    ByteBuffer20 negotiatedProtocol;
    bool receivedCloseNotify = false;
  };

  // schannel_provider.cpp
  bool IsOpen() const { return phase != Phase::kClosed; }
  MutableByteView UnreadInput() { return connection.input.MutableView().subspan(connection.inputOffset); }
  /// Consumes the input but for its last `extra` bytes, and says whether that was any.
  bool ConsumeInput(size_t extra);
  Status SendPlatformBuffered(ByteView records);
  void Log(TextPieces text);
  void NotifyOwner(Status code, TextPieces text);
  /// Raises the error event, makes its text the component's error, and gives `code`.
  Status ReportError(Status code, TextPieces text);

  // schannel_handshake.cpp. A step sets `again` when it can go on without further input.
  Status StartSchannelHandshake();
  Status OfferApplicationProtocols(ByteBuffer& offer);
  Status SchannelHandshakeStep(bool& again);
  Status FailHandshake(SECURITY_STATUS result);
  Status WatchServerFlight(ByteView bytes);
  Status NoteServerHello();
  Status AcceptSelectedProtocol(ByteView protocol);
  Status ShowUncheckedCertificate();
  Status CheckServerCertificate();
  Status RefuseServer();
  Status CompleteHandshake();
  Status QuerySchannelStreamSizes();
  Status ReportNegotiatedValues();

  // schannel_records.cpp
  Status DecryptSchannel(bool& again);
  Status RefuseRenegotiation();
  Status ShutdownSchannel();
  Status SendSchannelAlert(AlertLevel level, Alert alert);
  Status SendToken(const SchannelOutcome& outcome);

  TlsTransportView& transport;
  SchannelOwner& owner;
  SchannelCredentials credentials;
  SecurityContext context{credentials};
  Phase phase = Phase::kClosed;
  Connection connection;
};

}  // namespace tamble
