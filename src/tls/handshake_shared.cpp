// The steps that a client and a server take alike: keys, ChangeCipherSpec, Finished and the end of the handshake.

#include "crypto/constant_time.h"
#include "tls/cipher_suite_text.h"
#include "tls/key_derivation.h"
#include "tls/named_group.h"
#include "tls/signature_scheme.h"
#include "tls/tls_engine.h"

namespace tamble {
namespace {

std::string_view OrNone(std::string_view text) { return text.empty() ? "None" : text; }

}  // namespace

Status TlsEngine::LogVersions() {
  ByteBuffer line;
  TRY(EnabledVersionsText(settings.protocolMask, line));
  Log(line.Text());
  return kOk;
}

Status TlsEngine::LogSuites(const CodeList& suites) {
  ByteBuffer line;
  TRY(CipherSuiteListText(suites, line));
  Log(line.Text());
  return kOk;
}

Status TlsEngine::LogSelection(std::string_view beforeSuite, std::string_view afterSuite) {
  ByteBuffer version;
  ByteBuffer suite;
  TRY(SelectedVersionText(pending.version, version));
  TRY(pending.suite->AppendText(suite));
  // Only a client below TLS 1.3 logs the suite before the version. pending.version and
  // pending.suite must be set by now, as the suite is dereferenced above.
  const bool suiteFirst = IsClient() && !connection.tls13;
  if (!suiteFirst) Log(version.Text());
  Log({beforeSuite, suite, afterSuite});
  if (suiteFirst) Log(version.Text());
  return kOk;
}

Status TlsEngine::LogGroup(uint16_t group) {
  ByteBuffer name;
  TRY(GroupText(group, name));
  Log({"Selected Group: ", name});
  return kOk;
}

Status TlsEngine::RefuseRenegotiation() {
  Log("Renegotiate is disabled. Send NO_RENEGOTIATION alert message.");
  return SendAlert(AlertLevel::kWarning, Alert::kNoRenegotiation);
}

/// Binds a handshake to the one before it; the first is bound to nothing (RFC 5746).
Status TlsEngine::CheckRenegotiationInfo(std::optional<ByteView> body) {
  // A missing extension is accepted only in a first handshake. In a renegotiation it goes on to
  // the test below and ends in a fatal alert.
  if (!body && !IsRenegotiating()) return kOk;

  ByteBuffer expected;
  ByteView received;
  // A client expects its own last verify data followed by the server's; a server expects the
  // client's alone, as a ClientHello carries no more. While both are still empty, the received
  // value must be empty too.
  TRY(expected.AssignAll(
      {connection.verifyData.client, IsClient() ? connection.verifyData.server.View() : ByteView()}));
  if (!body || ReadVector8Body(*body, received).Failed() || !ConstantTimeEquals(received, expected)) {
    return SendFatalAlert(Alert::kIllegalParameter, {"Invalid EXT_RENEGOTIATION_INFO"}, kTlsBadRecord);
  }
  connection.secureRenegotiation = true;
  return kOk;
}

Status TlsEngine::ReadExtensionsOf(ByteView block, ExtensionMessage message, ReceivedExtensions& found) {
  ExtensionFault fault;
  TRY(RefuseExtensions(ReadExtensionBlock(block, fault, found), fault, message));
  return CheckExtensionsOf(found, message);
}

/// A client asked with its hello. A server asks only in its CertificateRequest, for nothing that a Certificate answers.
Status TlsEngine::CheckExtensionsOf(const ReceivedExtensions& found, ExtensionMessage message) {
  ExtensionFault fault;
  const std::span<const uint16_t> asked =
      IsClient() ? handshake.ownOfferedExtensions.View() : std::span<const uint16_t>();
  return RefuseExtensions(CheckExtensionTypes(found, message, asked, fault), fault, message);
}

Status TlsEngine::RefuseExtensions(Status cause, const ExtensionFault& fault, ExtensionMessage message) {
  if (cause != kExtensionRefused) return cause;
  const int type = static_cast<int>(fault.type);
  if (fault.kind == ExtensionFault::Kind::kRepeated) {
    return SendFatalAlert(Alert::kIllegalParameter,
                          {"The ", ExtensionMessageName(message), " names the extension ", type, " twice."});
  }
  return SendFatalAlert(
      fault.kind == ExtensionFault::Kind::kUnasked ? Alert::kUnsupportedExtension : Alert::kIllegalParameter,
      {"Unsupported extension: ", type});
}

/// Passes on the outcome of a step that used the peer's public value.
Status TlsEngine::RejectPeerValue(Status cause) {
  // Running out of memory is our own trouble, so it is passed on as it is. Any other failure is
  // put down to the peer's value and answered with an alert.
  if (cause.Ok() || cause == kOutOfMemory) return cause;
  return SendFatalAlert(Alert::kIllegalParameter, {"Received an invalid public key in the key exchange."});
}

Status TlsEngine::AgreeOnMasterSecret() {
  SecureByteBuffer preMasterSecret;
  TRY(RejectPeerValue(handshake.keyExchange.ComputeSharedSecret(preMasterSecret)));
  return DeriveKeys(preMasterSecret);
}

Status TlsEngine::DeriveKeys(ByteView preMasterSecret) {
  if (pending.extendedMasterSecret) Log("Use extended master secret");
  // With the extended master secret the transcript is hashed into the result, so it must end with
  // the ClientKeyExchange here. The key log and the key block both need the master secret that
  // this step sets.
  TRY(ComputeMasterSecret(pending, preMasterSecret, handshake.transcript));
  WriteKeyLog("CLIENT_RANDOM", pending.masterSecret);
  Log("Master Secret Key generated");
  return DeriveKeyBlock(pending);
}

/// Goes on with the master secret of an earlier connection.
Status TlsEngine::ResumeKeys() {
  // OnFinished reads this flag to tell whose Finished comes last. pending.masterSecret must
  // already hold the earlier connection's secret, since nothing here computes it.
  handshake.resuming = true;
  WriteKeyLog("CLIENT_RANDOM", pending.masterSecret);
  return DeriveKeyBlock(pending);
}

Status TlsEngine::SendChangeCipherSpec() {
  // The record goes out under the old write keys, and the new ones are installed right after it.
  // The other way round, the peer would get a ChangeCipherSpec protected with keys it has not
  // switched to.
  TRY(WriteRecord(ContentType::kChangeCipherSpec, kChangeCipherSpecFragment));
  TRY(InstallKeys(role, pending.keys[role]));
  Log("ChangeCipherSpec message sent. Switching write context");
  return kOk;
}

Status TlsEngine::OnChangeCipherSpec(ByteView /*body*/) {
  // Only the peer's direction changes here; our own waits for SendChangeCipherSpec. The state then
  // asks for Finished, the first message under the new keys.
  TRY(InstallKeys(PeerOf(role), pending.keys[PeerOf(role)]));
  connection.state = HandshakeState::kFinished;
  Log("ChangeCipherSpec message received. Switching read context");
  return kOk;
}

Status TlsEngine::VerifyDataOf(TlsRole sender, ByteView transcript, ByteBuffer& out) const {
  // TLS 1.3 keys the value with the sender's handshake traffic secret, older versions with the
  // master secret.
  if (connection.tls13) return Tls13VerifyData(pending.PrfHash(), handshake.handshakeSecret[sender], transcript, out);
  return ComputeVerifyData(pending, sender, transcript, out);
}

Status TlsEngine::SendFinished() {
  ByteBuffer verifyData;
  // Computed before SendHandshake, as the value covers the messages that precede this Finished.
  // The copy in connection.verifyData is what CheckRenegotiationInfo compares in a later
  // handshake.
  TRY(VerifyDataOf(role, handshake.transcript, verifyData));
  TRY(connection.verifyData[role].Assign(verifyData));
  TRY(SendHandshake(HandshakeType::kFinished, verifyData));
  Log("Finished message sent");
  return kOk;
}

Status TlsEngine::VerifyFinished(ByteView body) {
  ByteBuffer expected;
  // The transcript has to stop short of this message, because the sender could not hash its own
  // Finished. The peer's value is stored only once it has matched.
  TRY(VerifyDataOf(PeerOf(role), TranscriptBefore(body), expected));
  if (!ConstantTimeEquals(body, expected)) {
    return SendFatalAlert(Alert::kHandshakeFailure, {"Could not verify the Finished message received"}, kTlsBadRecord);
  }
  Log("Finished message received and verified successfully");
  return connection.verifyData[PeerOf(role)].Assign(body);
}

Status TlsEngine::OnFinished(ByteView body) {
  // Nothing is sent and no session is kept until the peer's Finished has matched.
  TRY(VerifyFinished(body));
  // The server has the last word in a full handshake, the client in a resumed one.
  if (IsClient() == handshake.resuming) {
    // Reached by a client that resumes and by a server in a full handshake, which still owe their
    // own Finished. In the other two cases it went out before the peer's came.
    TRY(SendChangeCipherSpec());
    TRY(SendFinished());
  }
  TRY(IsClient() ? RememberSession() : CacheSession());
  return CompleteHandshake();
}

Status TlsEngine::StoreSession(TlsSession& record, ByteView secret) const {
  TRY(record.Store(pending.sessionId, secret));
  record.version = pending.version;
  record.cipherSuite = pending.suite->code;
  record.extendedMasterSecret = pending.extendedMasterSecret;
  record.clientAuthenticated = handshake.clientCertRequested;
  return record.hostName.Assign(settings.serverName);
}

// Tries the sources in order: the key exchange's own key, then a temporary export RSA key, then
// the RSA key of the server's certificate, which is the peer's at a client and the local one at a
// server.
size_t TlsEngine::KeyExchangeBits() {
  if (handshake.keyExchange.KeyBits() != 0) return handshake.keyExchange.KeyBits();
  if (!handshake.tempRsaKey.n.IsEmpty()) return kExportKeyBits;
  return DescribeKey(IsClient() ? handshake.peerCertificate : localCertificate).rsaBits;
}

Status TlsEngine::ReportNegotiatedValues() {
  const CipherSuite& suite = *pending.suite;
  const bool tls13 = connection.tls13;
  // Declared at this level because values.keyExchange can view it until the last Log call.
  ByteBuffer group;
  if (tls13) TRY(GroupText(handshake.keyExchange.Group(), group));
  const TlsNegotiatedValues values{.version = NegotiatedVersionName(pending.version),
                                   .cipher = suite.CipherName(),
                                   .cipherSuite = suite.name,
                                   .keySize = size_t{suite.keyLength} * 8,
                                   .keyExchange = tls13 ? group.Text() : suite.KeyExchangeName(),
                                   .keyExchangeSize = KeyExchangeBits()};
  owner->OnTlsNegotiated(values);

  ByteBuffer mac;
  if (!suite.IsAead()) {
    TRY(mac.AssignAll({" Hash: ", suite.MacHashName(), " Hash Strength: ", Hex(HashLength(suite.macHash))}));
  }
  const std::string_view local = tls13 ? SignatureSchemeName(handshake.ownScheme) : handshake.localSignatureText.Text();
  const std::string_view remote =
      tls13 ? SignatureSchemeName(handshake.peerScheme) : handshake.peerSignatureAlgorithm.Text();
  Log({"Negotiated SSL parameters: Protocol: ", values.version, " Cipher: ", values.cipher, " Cipher strength: ",
       values.keySize, mac, " Key exchange: ", values.keyExchange, " Key exchange strength: ", values.keyExchangeSize,
       " Local Signature scheme: ", OrNone(local), " Remote Signature scheme: ", OrNone(remote)});
  return kOk;
}

Status TlsEngine::CompleteHandshake() {
  if (connection.tls13) {
    // Must come before the transcript is cleared below, as this secret covers the whole handshake
    // up to the client's Finished.
    TRY(handshake.schedule.DeriveSecret("res master", handshake.transcript, handshake.resumptionSecret));
  }
  // Reads the group, the key sizes and the temporary key, so it has to run before they are wiped.
  TRY(ReportNegotiatedValues());
  if (IsRenegotiating()) Log("Rehandshake done");

  // Forward secrecy needs the private values gone.
  handshake.keyExchange = {};
  handshake.keyShares.Clear();
  handshake.tempRsaKey.Clear();
  handshake.transcript.Clear();
  connection.state = HandshakeState::kComplete;
  connection.completionDue = true;
  return kOk;
}

}  // namespace tamble
