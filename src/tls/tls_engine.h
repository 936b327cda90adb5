#pragma once

#include "cert/certificate.h"
#include "pk/rsa_key_parts.h"
#include "tls/alert.h"
#include "tls/certificate_key.h"
#include "tls/client_offer.h"
#include "tls/handshake_messages.h"
#include "tls/handshake_state.h"
#include "tls/hello_messages.h"
#include "tls/key_exchange.h"
#include "tls/key_schedule.h"
#include "tls/record_cipher.h"
#include "tls/session.h"
#include "tls/tls_owner.h"
#include "tls/tls_settings.h"

namespace tamble {

/// One side of one connection at a time, from SSL 3.0 to TLS 1.3: bytes in, bytes out, and no socket.
///
///     TRY(engine.ResetSettings(owner, TlsRole::kClient));
///     TRY(engine.settings.serverName.AssignString(host));
///     TRY(engine.Start());
///     ...then ReceiveData() with whatever the socket gives, Flush() when it has room, and Send() once established.
///
/// Any failure but kTlsWouldBlock and kTlsNotConnected is final: the owner has been given its text, nothing more is
/// taken or sent, and every operation repeats it until the next Start().
class TlsEngine {
 public:
  /// Ends any connection and restores the defaults. The sessions and the local certificate stay.
  Status ResetSettings(TlsOwner& newOwner, TlsRole newRole);
  /// Takes the role, the settings, the certificate and the sessions, so as to resume what `other` began.
  Status CopySettingsFrom(const TlsEngine& other);

  /// Begins a connection: a client sends its hello, a server waits for one.
  Status Start();
  /// Takes bytes from the peer, cut in any way. Never kTlsWouldBlock. Bytes after close_notify are dropped.
  Status ReceiveData(ByteView bytes);
  /// `sent` counts the bytes taken, with kTlsWouldBlock too: what the socket left of them waits for Flush().
  /// kTlsNotConnected before the first handshake has ended and after close_notify; kTlsWouldBlock during a later one.
  Status Send(ByteView data, size_t& sent);
  /// Sends what the socket could not take before.
  Status Flush();
  /// The orderly end is SendAlert(AlertLevel::kWarning, Alert::kCloseNotify); nothing follows that or a fatal alert.
  /// An alert that has to wait for Flush() counts as sent.
  Status SendAlert(AlertLevel level, Alert alert);
  /// The socket is gone. A client that the peer leaves in mid-handshake reports why.
  void OnDisconnected(bool byPeer);

  bool IsHandshaking() const { return phase == Phase::kHandshaking; }
  bool IsEstablished() const { return phase == Phase::kEstablished; }
  /// The peer has ended the connection in the orderly way, and has been answered. The owner closes the socket.
  bool ReceivedCloseNotify() const { return connection.state == HandshakeState::kClosed; }
  bool HasPendingOutput() const { return !connection.pendingOutput.IsEmpty(); }
  /// Once ReceiveData has returned: its last bytes were only the start of a record.
  bool HasPartialRecord() const { return !connection.receiveBuffer.IsEmpty(); }
  /// Whether the last handshake resumed a session.
  bool IsResumed() const { return handshake.resuming; }
  /// The server's choice from `settings.alpnText`; empty when it made none.
  std::string_view NegotiatedProtocol() const { return connection.negotiatedProtocol.Text(); }

  TlsSettings settings;
  /// What this side presents, with its private key.
  Certificate localCertificate;
  /// What a client remembers of its last connection.
  TlsSession session;

 private:
  enum class Phase : uint8_t { kClosed, kHandshaking, kEstablished };

  /// What lasts from one Start() to the next.
  struct Connection {
    HandshakeState state = HandshakeState::kClientHello;
    bool tls13 = false;
    RecordCipher readState;
    RecordCipher writeState;

    ByteBuffer receiveBuffer;
    /// How much of `receiveBuffer` has been dealt with.
    size_t receiveOffset = 0;
    ByteBuffer partialHandshake;
    /// The keys for reading have changed, which must not happen in mid-record.
    bool readKeysChanged = false;
    /// Records that are ready for the socket, in order.
    ByteBuffer pendingOutput;
    bool outputEnded = false;

    /// A handshake has ended, and the owner has not been told yet.
    bool completionDue = false;
    Status failure;
    /// The owner knows what went wrong with the message at hand.
    bool errorReported = false;
    ByteBuffer handshakeError;

    /// Warning alerts since the last record of another type.
    uint32_t warningsInRow = 0;
    ByteBuffer negotiatedProtocol;
    bool secureRenegotiation = false;
    PerSender<ByteBuffer50> verifyData;
  };

  /// What a handshake needs besides `pending`. The next one starts with a fresh one.
  struct Handshake {
    /// Every message so far, with its header.
    ByteBuffer transcript;
    bool resuming = false;
    bool clientCertRequested = false;
    KeyExchangeContext keyExchange;
    Certificate peerCertificate;
    /// For the trace.
    ByteBuffer localSignatureText;
    ByteBuffer peerSignatureAlgorithm;

    // What our ClientHello offered.
    CodeList ownOfferedSuites;
    /// The types of the extensions of the last hello.
    CodeList ownOfferedExtensions;
    bool ownOfferedTls13 = false;
    bool ownOfferedSession = false;
    ObjectArray<KeyExchangeContext> keyShares;

    // Below TLS 1.3.
    RsaKeyParts tempRsaKey;
    bool preMasterReplaced = false;
    /// It counts only once the server's Finished has verified.
    ByteBuffer newTicket;
    uint32_t newTicketLifetime = 0;

    // What a server has read of the client's extensions.
    ClientOffer peerOffer;

    // TLS 1.3.
    bool helloRetried = false;
    ByteBuffer cookie;
    /// The key that a client offers or a server has accepted; otherwise empty.
    SecureByteBuffer psk;
    TlsHash pskHash = TlsHash::kNone;
    uint16_t pskIndex = 0;
    bool earlyDataAccepted = false;
    /// How much early data may still come, to be delivered if it was accepted and passed over if not.
    size_t earlyDataLeft = 0;
    ByteBuffer requestContext;
    uint16_t ownScheme = 0;
    uint16_t peerScheme = 0;
    /// What our hello or CertificateRequest listed for the peer's signature, so all that it may sign with.
    CodeList ownOfferedSchemes;
    Tls13KeySchedule schedule;
    PerSender<SecureByteBuffer> handshakeSecret;
    PerSender<SecureByteBuffer> applicationSecret;
    SecureByteBuffer resumptionSecret;
  };

  bool IsClient() const { return role == TlsRole::kClient; }
  /// The handshake at hand is not the connection's first.
  bool IsRenegotiating() const { return IsEstablished(); }
  bool IsOpen() const { return phase != Phase::kClosed && connection.failure.Ok(); }

  // The owner, and failure (tls_engine.cpp).

  void Log(TextPieces text);
  void Log(std::string_view text) { Log({TextPiece(text)}); }
  /// A dump for LogSSLPackets.
  void TraceBytes(std::string_view label, ByteView bytes);
  void WriteKeyLog(std::string_view label, ByteView secret);
  void NotifyOwner(Status code, std::string_view text) { owner->OnTlsError(code, text); }
  /// These three give the status to fail with.
  Status ReportError(Status code, TextPieces text);
  Status SendFatalAlert(Alert alert, TextPieces text, Status code = kTlsFatalAlertSent);
  Status RejectUnexpected(std::string_view messageName);
  /// Makes a failure final.
  Status Conclude(Status result);
  /// Runs a step of the handshake, and sends all that it writes at once.
  template <std::invocable Step>
  Status RunFlight(Step step) {
    BeginFlight();
    return EndFlight(step());
  }
  void BeginFlight();
  Status EndFlight(Status result);
  void OnHandshakeComplete();
  /// Starts a handshake afresh, with our random.
  Status SetupPendingParams();

  // Records (record_layer.cpp).

  Status ProcessRecords();
  Status DispatchRecord(ByteView wire, ByteBuffer& plaintext, ByteView& applicationData);
  Status RejectForeignRecord(ByteView header);
  Status RejectRecord(RecordFault fault, Status cause);
  bool SkipEarlyData(const TlsRecord& record);
  Status RouteRecord(const TlsRecord& record, bool wasProtected, ByteView& applicationData);
  Status CheckApplicationData(ByteView data, bool wasProtected);
  Status ReceiveAlert(ByteView fragment);
  Status SplitHandshakeRecord(ByteView fragment);
  /// Queues the bytes in as many records as they need.
  Status WriteRecord(ContentType type, ByteView bytes);
  Status FlushOutput();
  Status InstallKeys(TlsRole sender, const TrafficKeys& keys);

  // The state machine (handshake_dispatch.cpp). A handler takes the body of a message that its state permits.

  Status DispatchHandshakeMessage(HandshakeType type, ByteView body);
  Status ReceiveChangeCipherSpec(ByteView fragment, bool wasProtected);
  Status SendHandshake(HandshakeType type, ByteView body);
  /// The transcript without the message at hand.
  ByteView TranscriptBefore(ByteView body) const;

  // Both roles (handshake_shared.cpp).

  Status LogVersions();
  Status LogSuites(const CodeList& suites);
  Status LogSelection(std::string_view beforeSuite, std::string_view afterSuite = {});
  Status LogGroup(uint16_t group);
  Status RefuseRenegotiation();
  /// The body of renegotiation_info, when it came.
  Status CheckRenegotiationInfo(std::optional<ByteView> body);
  /// Reads a block of a message that we received, and answers a breach of its rules with an alert.
  Status ReadExtensionsOf(ByteView block, ExtensionMessage message, ReceivedExtensions& found);
  /// The same for a block that has been read already, once it is known which message it is in.
  Status CheckExtensionsOf(const ReceivedExtensions& found, ExtensionMessage message);
  /// Answers a rule of the block that `fault` says was broken with its alert; passes on every other outcome.
  Status RefuseExtensions(Status cause, const ExtensionFault& fault, ExtensionMessage message);
  Status RejectPeerValue(Status cause);
  Status AgreeOnMasterSecret();
  Status DeriveKeys(ByteView preMasterSecret);
  Status ResumeKeys();
  Status SendChangeCipherSpec();
  Status OnChangeCipherSpec(ByteView body);
  Status VerifyDataOf(TlsRole sender, ByteView transcript, ByteBuffer& out) const;
  Status SendFinished();
  Status VerifyFinished(ByteView body);
  Status OnFinished(ByteView body);
  Status StoreSession(TlsSession& record, ByteView secret) const;
  Status ReportNegotiatedValues();
  size_t KeyExchangeBits();
  Status CompleteHandshake();

  // Both roles in TLS 1.3 (handshake_shared13.cpp).

  Status DeriveLoggedSecret(std::string_view label, std::string_view keyLogLabel, ByteBuffer& secret);
  Status Tls13HandshakeSecrets(ByteView sharedSecret);
  Status Tls13ApplicationSecrets();
  Status InstallSecret(TlsRole sender, ByteView trafficSecret);

  // Certificates and signatures, in both roles (handshake_authentication.cpp).

  Status RequestCertificate(ByteView body);
  Status SendCertificate();
  Status OnCertificate(ByteView body);
  Status AcceptPeerChain(const PackedStringList& chain);
  /// These two take the version whose form the signature has.
  Status SignWithLocalCertificate(ByteView data, uint16_t scheme, uint16_t version, ByteStream& out);
  bool IsSignedByPeer(ByteView data, const DigitallySigned& signature, uint16_t version);
  bool IsAcceptableScheme(uint16_t scheme, const CertificateKey& key, uint16_t version) const;
  /// Also remembers them as what the peer may sign with.
  Status OfferSchemes(const CodeList& schemes);
  /// Those of TLS13SignatureAlgorithms that a TLS 1.3 CertificateVerify may use.
  Status OfferTls13Schemes(CodeList& schemes);
  uint16_t ChooseClientScheme(const CodeList& requested) const;
  Status CertificateVerifyContent(TlsRole signer, ByteView transcript, ByteBuffer& out) const;
  Status SendCertificateVerify();
  Status OnCertificateVerify(ByteView body);

  // Trust in certificates (certificate_trust.cpp).

  /// Whether to go on with this peer. `received` are its certificates in DER, as they came.
  bool VerifyPeerCertificate(Certificate& peer, const PackedStringList& received, uint32_t revocationFlags);
  /// Gives the owner the last word on a check that ended with `code`.
  bool ReportPeerCertificate(ByteView encoded, Certificate& peer, uint32_t code, std::string_view text);
  /// The certificates that we send, in DER.
  Status BuildLocalChain(PackedStringList& chain);

  // The client's hellos (client_hello.cpp).

  Status SendClientHello();
  Status PrepareClientHello(bool offerTls13);
  bool IsSessionResumable() const;
  Status DescribeClientHello(ClientHelloMessage& hello) const;
  Status SendSsl2ClientHello();
  Status SendHelloWith(ByteView extensions);
  Status SendTlsClientHello();
  Status SendTls13ClientHello();
  Status MakeKeyShares();
  Status AddKeyShare(uint16_t group);
  Status WriteKeyShares(ByteStream& out);
  Status WriteSessionOffer(ByteStream& out);
  Status FillInBinder(ByteStream& body);

  // The client up to TLS 1.2 (client_handshake.cpp).

  Status OnHelloRequest(ByteView body);
  Status OnServerHello(ByteView body);
  Status AcceptSelection(const ServerHelloMessage& hello, uint16_t version);
  Status OnServerHello12(const ReceivedExtensions& found, ByteView sessionId);
  /// Keeps the choice when `keep` is set.
  Status AcceptSelectedProtocol(ByteView body, bool keep);
  Status OnServerCertificate(ByteView body);
  Status OnServerKeyExchange(ByteView body);
  Status ReadServerDhParams(ByteReader& in);
  Status ReadServerEcdheParams(ByteReader& in);
  Status ReadServerRsaParams(ByteReader& in);
  Status VerifyServerKeyExchange(ByteView params, ByteView rest);
  Status OnCertificateRequest(ByteView body);
  Status OnServerHelloDone(ByteView body);
  Status SendClientKeyExchange();
  Status SendEncryptedPreMaster();
  Status OnNewSessionTicket(ByteView body);
  Status RememberSession();

  // The client in TLS 1.3 (client_handshake13.cpp).

  Status OnServerHello13(const ServerHelloMessage& hello, const ReceivedExtensions& found, ByteView body);
  Status OnHelloRetryRequest(const ReceivedExtensions& found, ByteView body);
  Status TakeRetryCookie(ByteView extension);
  Status TakeRetryGroup(ByteView extension);
  Status AcceptPskSelection(const ReceivedExtensions& found);
  Status AcceptServerKeyShare(const ReceivedExtensions& found);
  Status OnEncryptedExtensions(ByteView body);
  Status OnCertificateRequest13(ByteView body);
  Status OnServerFinished13(ByteView body);
  Status OnNewSessionTicket13(ByteView body);

  // The server's answer to a hello (server_hello.cpp).

  Status OnClientHello(ByteView body);
  Status ReadOffer(ByteView extensions);
  /// Answers a fault that ReadClientOffer or ReadCheckedKeyShares found with its alert.
  Status RejectClientHelloExtension(Status cause, ExtensionType type);
  Status NegotiateVersion(const ClientHelloMessage& hello, bool refuseTls13);
  Status FallBackWithoutTls13Suite(const ClientHelloMessage& hello);
  Status RaiseConnectionRequest(const ClientHelloMessage& hello);
  Status CommonGroups(CodeList& groups) const;
  const CipherSuite* ChooseSuite(const ClientHelloMessage& hello, uint16_t version, const CodeList& groups);
  Status SettleSuite(const ClientHelloMessage& hello, CodeList& groups);
  Status SendServerHello(ByteView random, ByteView extensions);

  // The server up to TLS 1.2 (server_handshake.cpp).

  Status OnClientHello12(const ClientHelloMessage& hello);
  Status ChooseKeyExchangeScheme();
  const TlsSession* FindResumableSession(ByteView sessionId);
  Status CacheSession();
  Status SendServerHello12();
  Status SendServerFlight(uint16_t group);
  Status SendServerKeyExchange(uint16_t group);
  Status WriteServerKeyParams(uint16_t group, ByteStream& out);
  Status SendCertificateRequest();
  Status OnClientKeyExchange(ByteView body);
  Status ReceiveEncryptedPreMaster(ByteView body);

  // The server in TLS 1.3 (server_handshake13.cpp).

  Status OnClientHello13(const ClientHelloMessage& hello);
  Status RequireTls13Extensions();
  Status ChooseServerScheme();
  Status SendHelloRetryRequest(uint16_t group);
  Status SendCompatibilityChangeCipherSpec();
  Status ProcessPreSharedKey(bool sendsEarlyData);
  Status CheckPskOffer(const OfferedPsks& offer);
  Status ResumeWithTicket(const OfferedPsks& offer, bool sendsEarlyData);
  Status SendServerFlight13(ByteView sharedSecret);
  Status SendServerHello13();
  Status SendEncryptedExtensions();
  Status SendCertificateRequest13();
  Status OnEndOfEarlyData(ByteView body);
  Status OnClientFinished13(ByteView body);
  Status SendNewSessionTicket13();

  TlsOwner* owner = nullptr;
  TlsRole role = TlsRole::kClient;
  Phase phase = Phase::kClosed;
  /// A record is being handled, so a callback must not start on the next.
  bool busy = false;
  TlsSessionCache sessionCache;
  Connection connection;
  TlsSecurityParams pending;
  Handshake handshake;
};

}  // namespace tamble
