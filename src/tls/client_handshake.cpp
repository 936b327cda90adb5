// The client from the ServerHello on, for SSL 3.0 to TLS 1.2.

#include "crypto/random.h"
#include "tls/named_group.h"
#include "tls/rsa_key_transport.h"
#include "tls/signature_scheme.h"
#include "tls/tls_engine.h"

namespace tamble {
namespace {

// The alert text in ReadServerDhParams spells this number out and has to change with it.
constexpr size_t kMinDhBits = 1024;

/// The version field never says TLS 1.3, and supported_versions never says anything else.
bool IsSoundVersion(const ServerHelloMessage& hello, const ReceivedExtensions& found, uint16_t selected,
                    uint32_t protocolMask, bool ownOfferedTls13) {
  if (hello.version > kTls12 || !IsVersionAccepted(protocolMask, hello.version)) return false;
  // A server that sends supported_versions must choose TLS 1.3 in it, and our own hello must have
  // offered that. Without the extension, the version has to be one that the settings enable.
  if (found.Has(ExtensionType::kSupportedVersions)) return selected == kTls13 && ownOfferedTls13;
  return IsVersionEnabled(protocolMask, selected);
}

}  // namespace

Status TlsEngine::OnHelloRequest(ByteView /*body*/) {
  Log("HelloRequest message received; server wants to renegotiate connection");
  // A request during a handshake is ignored, since a negotiation is already under way.
  if (connection.state != HandshakeState::kComplete) return kOk;
  return settings.allowRenegotiation && connection.secureRenegotiation ? SendClientHello() : RefuseRenegotiation();
}

Status TlsEngine::OnServerHello(ByteView body) {
  ServerHelloMessage hello;
  ReceivedExtensions found;
  ExtensionFault fault;
  uint16_t version = 0;
  TRY(ReadServerHello(body, hello));
  // Which types it may hold depends on the version that it chooses.
  TRY(RefuseExtensions(ReadExtensionBlock(hello.extensions, fault, found), fault, ExtensionMessage::kServerHello));
  TRY(SelectedVersion(hello, found, version));
  // After a HelloRetryRequest, pending.suite already holds the suite chosen there, and the real
  // ServerHello may change neither it nor the version.
  if (handshake.helloRetried && (version != kTls13 || hello.cipherSuite != pending.suite->code)) {
    return SendFatalAlert(Alert::kIllegalParameter, {"The ServerHello contradicts the HelloRetryRequest."});
  }
  // Has to precede AcceptSelection, which writes the version into the pending state before its own
  // checks.
  if (!IsSoundVersion(hello, found, version, settings.protocolMask, handshake.ownOfferedTls13)) {
    return ReportError(kTlsHandshakeFailed, {"Error during handshake: The client and server cannot communicate, "
                                             "because they do not possess a common algorithm."});
  }
  TRY(AcceptSelection(hello, version));
  return connection.tls13 ? OnServerHello13(hello, found, body) : OnServerHello12(found, hello.sessionId);
}

Status TlsEngine::AcceptSelection(const ServerHelloMessage& hello, uint16_t version) {
  pending.version = version;
  connection.tls13 = version == kTls13;
  // A server that supports TLS 1.3 but settles for less marks the last bytes of its random (RFC
  // 8446, 4.1.3). If we offered TLS 1.3 and see the mark, someone in between has tampered with the
  // offer.
  const ByteView sentinel = DowngradeSentinel(version);
  if (handshake.ownOfferedTls13 && !connection.tls13 && EqualBytes(hello.random.last(sentinel.size()), sentinel)) {
    return SendFatalAlert(Alert::kIllegalParameter,
                          {version == kTls12 ? "tls 1.2" : "tls 1.1", " downgrade attack detected."});
  }

  const CipherSuite* suite = FindCipherSuiteByCode(hello.cipherSuite);
  // Being offered is not enough. A hello for both versions carries 0x1301, yet a server that chose
  // TLS 1.2 may not select it, and FitsVersion catches that.
  if (suite == nullptr || !handshake.ownOfferedSuites.Contains(suite->code) || !suite->FitsVersion(version)) {
    return SendFatalAlert(Alert::kIllegalParameter, {"The server selected a cipher suite that was not offered."});
  }
  if (hello.compressionMethod != kNullCompression[0]) {
    return SendFatalAlert(Alert::kIllegalParameter, {"The server selected a compression method that was not offered."});
  }
  pending.suite = suite;
  return pending.random.server.Assign(hello.random);
}

// Carries on below TLS 1.3. The session id tells whether the server resumes our session, which
// goes straight to the keys, or starts a new one, which waits for a certificate or, if anonymous,
// for the key exchange.
Status TlsEngine::OnServerHello12(const ReceivedExtensions& found, ByteView sessionId) {
  TRY(CheckExtensionsOf(found, ExtensionMessage::kServerHello12));
  TRY(CheckRenegotiationInfo(found.Find(ExtensionType::kRenegotiationInfo)));
  // In a renegotiation the protocol is checked but not stored, so the one agreed on first stays in
  // force. In a first handshake, a missing answer clears what an earlier connection may have left.
  if (const auto alpn = found.Find(ExtensionType::kAlpn)) {
    TRY(AcceptSelectedProtocol(*alpn, !IsRenegotiating()));
  } else if (!IsRenegotiating()) {
    connection.negotiatedProtocol.Clear();
  }
  const auto extendedMasterSecret = found.Find(ExtensionType::kExtendedMasterSecret);
  if (extendedMasterSecret && !extendedMasterSecret->empty()) return kMalformedMessage;  // RFC 7627, 5.1.
  // Needs our setting, a version above SSL 3.0 and the server's echo. It is set before
  // session.HasTermsOf compares the session with `pending`.
  pending.extendedMasterSecret = settings.useExtendedMasterSecret && pending.version > kSsl30 && extendedMasterSecret;
  TRY(LogSelection("Selected ", " cipher suite"));

  // pending.sessionId still holds the id that we sent; the last line of this method overwrites it
  // for a new session. An empty id never means resumption, or two empty ones would match.
  if (handshake.ownOfferedSession && !sessionId.empty() && pending.sessionId.Equals(sessionId)) {
    // Or the stranger behind an anonymous session could resume it under a suite that promises a certificate.
    if (!session.HasTermsOf(pending)) {
      return SendFatalAlert(Alert::kIllegalParameter,
                            {"The server resumed a session on other terms than it was made on."});
    }
    Log("Resuming previous SSL session.");
    connection.state = HandshakeState::kTicketOrChangeCipherSpec;
    return ResumeKeys();
  }
  // The server declined to resume, so the secret of the old session must not reach the new one.
  pending.masterSecret.Clear();
  connection.state =
      pending.suite->IsAnonymous() ? HandshakeState::kServerKeyExchange : HandshakeState::kServerCertificate;
  return pending.sessionId.Assign(sessionId);
}

/// In either version, only one of the protocols that we offered (RFC 7301, 3.1). That we offered any the rules of the
/// block have seen to.
Status TlsEngine::AcceptSelectedProtocol(ByteView body, bool keep) {
  ByteBuffer chosen;
  TRY(ReadAlpn(body, chosen));
  if (!IsOfferedProtocol(chosen.Text(), settings.alpnText.Text())) {
    return SendFatalAlert(Alert::kIllegalParameter,
                          {"The server selected an application protocol that was not offered."});
  }
  return keep ? connection.negotiatedProtocol.Assign(chosen) : kOk;
}

Status TlsEngine::OnServerCertificate(ByteView body) {
  TRY(OnCertificate(body));
  const CipherSuite& suite = *pending.suite;
  // A static ECDH suite has no ServerKeyExchange, so the server's share has to come from the
  // certificate now.
  if (EcKeyParts key; suite.IsStaticEcdh()) {
    if (handshake.peerCertificate.GetEcPublicKey(key).Failed() || handshake.keyExchange.SetPeerEcKey(key).Failed()) {
      return ReportError(kTlsUnsupported, {"The key of the server certificate does not suit the cipher suite."});
    }
  }
  // Tested before IsRsaKeyTransport, which is true for export suites as well: with these the
  // server may send a temporary RSA key or leave it out, so the next state admits both.
  if (suite.keyExchange == KeyExchange::kRsaExport) {
    connection.state = HandshakeState::kKeyExchangeOrRequestOrDone;
  } else if (suite.IsRsaKeyTransport() || suite.IsStaticEcdh()) {
    connection.state = HandshakeState::kRequestOrDone;
  } else {
    connection.state = HandshakeState::kServerKeyExchange;
  }
  return kOk;
}

// The parameter readers advance `in`, and where they stop divides the signed bytes from the
// signature. An ECDHE message with an uncompressed P-256 point has 1 + 2 + 1 + 65 = 69 bytes of
// parameters, so the signature starts at offset 69. An anonymous suite has no signature, and any
// bytes left over are an error.
Status TlsEngine::OnServerKeyExchange(ByteView body) {
  const CipherSuite& suite = *pending.suite;
  ByteReader in(body);
  if (suite.IsRsaKeyTransport()) {
    TRY(ReadServerRsaParams(in));
  } else {
    TRY(suite.IsEcdhe() ? ReadServerEcdheParams(in) : ReadServerDhParams(in));
  }
  connection.state = HandshakeState::kRequestOrDone;
  return suite.IsAnonymous() ? ExpectEnd(in) : VerifyServerKeyExchange(body.first(in.Position()), in.Rest());
}

Status TlsEngine::ReadServerDhParams(ByteReader& in) {
  ByteView prime;
  ByteView generator;
  ByteView publicValue;
  TRY(in.ReadVector16(prime));
  TRY(in.ReadVector16(generator));
  TRY(in.ReadVector16(publicValue));

  KeyExchangeContext& exchange = handshake.keyExchange;
  // The group comes first, as the size checks read the prime from it and the peer's value is set
  // against it. A prime of 1023 bits fails unless allowWeakDh is set; one of 1024 passes.
  TRY(exchange.InitDhGroup(prime, generator));
  if (exchange.PrimeBits() > kMaxDhBits) {
    return ReportError(kTlsUnsupported, {"Received a Diffie-Hellman prime of more than ", kMaxDhBits, " bits."});
  }
  if (exchange.PrimeBits() < kMinDhBits && !settings.allowWeakDh) {
    return SendFatalAlert(Alert::kIllegalParameter,
                          {"Received a weak ephemeral Diffie-Hellman key (less than 1024 bits) in Server Key Exchange "
                           "handshake message."},
                          kTlsBadRecord);
  }
  return RejectPeerValue(exchange.SetPeerPublic(publicValue));
}

/// Only a curve of the list that our hello sent, or a server could talk us into one that the user left out (RFC 8422,
/// 5.4).
Status TlsEngine::ReadServerEcdheParams(ByteReader& in) {
  uint8_t curveType = 0;
  uint16_t code = 0;
  ByteView point;
  TRY(in.ReadUInt8(curveType));
  // Stops before reading on, because other curve types lay out their parameters differently.
  if (curveType != kNamedCurveType) return ReportError(kTlsUnsupported, {"Unsupported curve type: ", curveType});
  TRY(in.ReadUInt16(code));
  TRY(in.ReadVector8(point));
  // Logged before the checks, so that the trace shows a refused curve too.
  TRY(LogGroup(code));

  const NamedGroup* group = FindNamedGroup(code);
  if (group == nullptr || !group->IsElliptic()) return ReportError(kTlsUnsupported, {"Unsupported curve: ", code});
  CodeList offered;
  // A hello that offered TLS 1.3 carried that version's groups, even if the server then chose TLS
  // 1.2, so the offer and not the outcome selects the list.
  TRY(GroupCodes((handshake.ownOfferedTls13 ? settings.tls13SupportedGroups : settings.tls12SupportedGroups).Text(),
                 offered));
  if (!offered.Contains(code)) {
    return SendFatalAlert(Alert::kIllegalParameter, {"The server selected a curve that was not offered: ", code});
  }
  TRY(handshake.keyExchange.InitNamedGroup(code));
  return RejectPeerValue(handshake.keyExchange.SetPeerPublic(point));
}

// Stores the temporary key, which SendEncryptedPreMaster prefers to the certificate's. The caller
// checks its signature right after this, before the key is used.
Status TlsEngine::ReadServerRsaParams(ByteReader& in) {
  ByteView modulus;
  ByteView exponent;
  TRY(in.ReadVector16(modulus));
  TRY(in.ReadVector16(exponent));
  TRY(handshake.tempRsaKey.n.Assign(modulus));
  return handshake.tempRsaKey.e.Assign(exponent);
}

Status TlsEngine::VerifyServerKeyExchange(ByteView params, ByteView rest) {
  const uint16_t version = pending.KeyExchangeVersion();
  DigitallySigned signature;
  ByteBuffer data;
  TRY(ReadDigitallySigned(rest, version, signature));
  // Both randoms are signed along with the parameters, in this order, so that a signature from
  // another handshake does not verify here.
  TRY(data.AssignAll({pending.random.client, pending.random.server, params}));
  // An unknown scheme is only noted; whether the signature holds is decided below.
  if (version == kTls12 && !IsKnownScheme(signature.scheme)) {
    // The capitals and the blanks are deliberate.
    Log({pending.suite->IsEcdhe() ? "onServerECDHKeyExchange: " : "OnServerDHKeyExchange:  ",
         "Unknown hash algorithm value ", Hex(signature.scheme)});
  }
  if (IsSignedByPeer(data, signature, version)) return kOk;

  SendAlert(AlertLevel::kWarning, Alert::kHandshakeFailure).Ignore();  // The level is deliberate.
  return ReportError(kTlsHandshakeFailed, {"Failed to verify key exchange signature"});
}

/// We have one certificate at most, so of the server's wishes only the signatures that it takes make a difference.
Status TlsEngine::OnCertificateRequest(ByteView body) {
  ByteReader in(body);
  ByteView unused;
  ByteView schemes;
  CodeList requested;
  TRY(in.ReadVector8(unused));
  TRY(in.ReadVector16(schemes));  // Below TLS 1.2, the certificate authorities.
  // Below TLS 1.2 the message names no schemes, and ChooseClientScheme gets an empty list.
  if (pending.version == kTls12) TRY(DecodeCodeList(schemes, requested));
  handshake.ownScheme = ChooseClientScheme(requested);
  handshake.clientCertRequested = true;
  connection.state = HandshakeState::kServerHelloDone;
  return kOk;
}

// Sends our whole flight in the order that the protocol fixes. The key exchange comes before
// CertificateVerify, which signs the messages up to that point, and it also derives the keys that
// must exist before ChangeCipherSpec puts them to use.
Status TlsEngine::OnServerHelloDone(ByteView body) {
  if (!body.empty()) return kMalformedMessage;
  connection.state = HandshakeState::kTicketOrChangeCipherSpec;
  if (handshake.clientCertRequested) TRY(SendCertificate());
  TRY(pending.suite->IsRsaKeyTransport() ? SendEncryptedPreMaster() : SendClientKeyExchange());
  if (handshake.clientCertRequested) TRY(SendCertificateVerify());
  TRY(SendChangeCipherSpec());
  return SendFinished();
}

Status TlsEngine::SendClientKeyExchange() {
  const bool isEc = pending.suite->IsEcc();
  ByteBuffer publicValue;
  ByteStream body;
  TRY(handshake.keyExchange.GenerateOwnKey());
  TRY(handshake.keyExchange.OwnPublicBytes(publicValue));
  // Our value is as long as the prime, an even number of bytes for every named group, so this acts only on a prime
  // that a server chose of an odd number of bytes: a value that starts with a zero byte then goes without it. The
  // number is the same either way, as dh_Yc is read as a number and not at the prime's width (RFC 5246, 7.4.7.2).
  if (!isEc && publicValue.Length() % 2 != 0 && publicValue.ByteAt(0) == 0) publicValue.RemoveFront(1);
  // An elliptic-curve point has a length of one byte. A Diffie-Hellman value needs two, as one for
  // a 2048-bit prime already takes 256 bytes.
  TRY(isEc ? body.WriteVector8(publicValue) : body.WriteVector16(publicValue));
  TRY(SendHandshake(HandshakeType::kClientKeyExchange, body.View()));
  Log({"ClientKeyExchange message with ", isEc ? "Elliptic Curve " : "", "Diffie-Hellman public key sent"});
  // Comes after the send, because the extended master secret covers the handshake up to and
  // including ClientKeyExchange (RFC 7627, 3).
  return AgreeOnMasterSecret();
}

Status TlsEngine::SendEncryptedPreMaster() {
  SecureByteBuffer preMasterSecret;
  TRY(RandomBytes(kMasterSecretLength, preMasterSecret));
  // The first two of the random bytes give way to pending.maxVersion, not to the negotiated
  // version, so that the server can detect a rollback. For TLS 1.2 they are 03 03.
  StoreBE(pending.maxVersion, preMasterSecret.MutableView().first(sizeof pending.maxVersion));

  // The certificate's key type matters only when the server sent no temporary RSA key.
  if (handshake.tempRsaKey.n.IsEmpty() && DescribeKey(handshake.peerCertificate).type != KeyType::kRsa) {
    return ReportError(kTlsUnsupported, {"Public Key Encryption only supported with RSA certificates"});
  }
  ByteBuffer encrypted;
  ByteStream body;
  TRY(EncryptPreMaster(handshake.tempRsaKey, handshake.peerCertificate, preMasterSecret, encrypted));
  // SSL 3.0 sends the encrypted secret without a length in front.
  TRY(pending.version == kSsl30 ? body.WriteBytes(encrypted) : body.WriteVector16(encrypted));
  TRY(SendHandshake(HandshakeType::kClientKeyExchange, body.View()));
  Log("ClientKeyExchange message with encrypted pre-master-secret sent");
  return DeriveKeys(preMasterSecret);
}

Status TlsEngine::OnNewSessionTicket(ByteView body) {
  NewSessionTicketMessage message;
  TRY(ReadNewSessionTicket(body, message));
  connection.state = HandshakeState::kChangeCipherSpec;
  handshake.newTicketLifetime = message.lifetime;
  // Kept with the handshake for now; RememberSession moves it into the session.
  return handshake.newTicket.Assign(message.ticket);
}

// Replaces the stored session after a handshake. A resumption that brought no new ticket leaves
// the old one in place, as there is nothing to add.
Status TlsEngine::RememberSession() {
  const bool hasNewTicket = !handshake.newTicket.IsEmpty();
  if (handshake.resuming && !hasNewTicket) return kOk;

  TlsSession made;
  TRY(StoreSession(made, pending.masterSecret));
  // A server says that it takes a ticket by echoing the session id that came with it (RFC 5077, 3.4).
  if (hasNewTicket && made.sessionId.IsEmpty()) TRY(HandshakeRandom(made.sessionId));
  made.ticket = std::move(handshake.newTicket);
  made.lifetime = handshake.newTicketLifetime;
  // Assigned last, so that a failure above leaves the previous session intact.
  session = std::move(made);
  return kOk;
}

}  // namespace tamble
