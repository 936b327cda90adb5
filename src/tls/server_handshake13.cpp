// The server for TLS 1.3.

#include "crypto/constant_time.h"
#include "crypto/random.h"
#include "tls/digest.h"
#include "tls/key_schedule.h"
#include "tls/signature_scheme.h"
#include "tls/ticket.h"
#include "tls/tls_engine.h"

namespace tamble {

Status TlsEngine::OnClientHello13(const ClientHelloMessage& hello) {
  connection.tls13 = true;
  const ReceivedExtensions& extensions = handshake.peerOffer.extensions;
  TRY(RequireTls13Extensions());
  CodeList groups;
  TRY(pending.sessionId.Assign(hello.sessionId));
  TRY(SettleSuite(hello, groups));
  TRY(ChooseServerScheme());
  if (groups.IsEmpty())
    return SendFatalAlert(Alert::kHandshakeFailure, {"Could not agree on a group"}, kTlsUnsupported);

  // Until a ticket says otherwise, early data is refused and has to be passed over.
  const bool sendsEarlyData = extensions.Has(ExtensionType::kEarlyData) && !handshake.helloRetried;
  handshake.earlyDataLeft = sendsEarlyData ? std::max(settings.maxEarlyDataSize, 0) : 0;

  Vector<KeyShare> shares;
  if (const auto extension = extensions.Find(ExtensionType::kKeyShare)) {
    TRY(RejectClientHelloExtension(ReadCheckedKeyShares(*extension, shares), ExtensionType::kKeyShare));
  }
  const KeyShare* share = std::find_if(shares.begin(), shares.end(),
                                       [&](const KeyShare& offered) { return groups.Contains(offered.group); });
  TRY(LogGroup(share != shares.end() ? share->group : 0));
  if (share == shares.end()) return SendHelloRetryRequest(groups[0]);

  SecureByteBuffer sharedSecret;
  TraceBytes("selectedKeyShare", share->publicValue);
  TRY(handshake.keyExchange.InitNamedGroup(share->group));
  TRY(RejectPeerValue(handshake.keyExchange.SetPeerPublic(share->publicValue)));
  TRY(handshake.keyExchange.GenerateOwnKey());
  TRY(RejectPeerValue(handshake.keyExchange.Tls13SharedSecret(sharedSecret)));
  TRY(ProcessPreSharedKey(sendsEarlyData));
  return SendServerFlight13(sharedSecret);
}

/// Groups and shares come together, and a hello that would not resume needs the schemes for our signature too (RFC
/// 8446, 9.2). We resume only with a fresh key exchange, so a hello without groups just finds none in common.
Status TlsEngine::RequireTls13Extensions() {
  const ReceivedExtensions& extensions = handshake.peerOffer.extensions;
  const bool hasGroups = extensions.Has(ExtensionType::kSupportedGroups);
  const bool hasShares = extensions.Has(ExtensionType::kKeyShare);
  const bool needsSchemes = !extensions.Has(ExtensionType::kPreSharedKey);
  ExtensionType missing{};
  if (hasGroups != hasShares) {
    missing = hasGroups ? ExtensionType::kKeyShare : ExtensionType::kSupportedGroups;
  } else if (needsSchemes && !hasGroups) {
    missing = ExtensionType::kSupportedGroups;
  } else if (needsSchemes && !extensions.Has(ExtensionType::kSignatureAlgorithms)) {
    missing = ExtensionType::kSignatureAlgorithms;
  } else {
    return kOk;
  }
  return SendFatalAlert(Alert::kMissingExtension, {"The ClientHello lacks the extension ", static_cast<int>(missing)});
}

Status TlsEngine::ChooseServerScheme() {
  CodeList ours;
  TRY(SignatureSchemesForCertificate(DescribeKey(localCertificate), settings.tls13SignatureAlgorithms.Text(), ours));
  const uint16_t scheme = FirstCommonCode(handshake.peerOffer.signatureSchemes, ours);
  if (scheme == 0) return SendFatalAlert(Alert::kHandshakeFailure, {"Could not agree on a signature scheme"});
  handshake.ownScheme = handshake.peerScheme = scheme;
  Log({"Selected Tls13_PeerSignatureScheme:", SignatureSchemeName(scheme)});
  Log({"Selected Tls13_OurSignatureScheme:", SignatureSchemeName(scheme)});
  return kOk;
}

Status TlsEngine::SendHelloRetryRequest(uint16_t group) {
  if (std::exchange(handshake.helloRetried, true)) {
    return SendFatalAlert(Alert::kDecodeError, {"The second ClientHello has no usable key share."});
  }
  ByteStream out;
  TRY(ReplaceFirstHelloByHash(pending.PrfHash(), handshake.transcript.Length(), handshake.transcript));
  TRY(WriteUInt16Extension(out, ExtensionType::kKeyShare, group));
  TRY(WriteUInt16Extension(out, ExtensionType::kSupportedVersions, kTls13));
  TRY(SendServerHello(kHelloRetryRandom, out.View()));
  return SendCompatibilityChangeCipherSpec();
}

/// A client that sent a session id wants the handshake to look like a resumption of TLS 1.2 to whatever lies between,
/// so a ChangeCipherSpec follows our first message (RFC 8446, D.4). It means nothing to either side.
Status TlsEngine::SendCompatibilityChangeCipherSpec() {
  if (pending.sessionId.IsEmpty()) return kOk;
  return WriteRecord(ContentType::kChangeCipherSpec, kChangeCipherSpecFragment);
}

/// Checks the client's pre-shared keys, then resumes with one if it may.
Status TlsEngine::ProcessPreSharedKey(bool sendsEarlyData) {
  const auto extension = handshake.peerOffer.extensions.Find(ExtensionType::kPreSharedKey);
  if (!extension) return kOk;
  OfferedPsks offer;
  TRY(ReadOfferedPsks(*extension, offer));
  TRY(CheckPskOffer(offer));
  // Every engine of the process can open a ticket, which does not say whether its holder showed a certificate. A
  // client that would resume without a fresh key exchange gets a full handshake, which is all that we offer.
  if (settings.requireClientCertificate || !handshake.peerOffer.offersPskWithKeyExchange) return kOk;
  return ResumeWithTicket(offer, sendsEarlyData);
}

/// What the extension must be, whether or not a ticket in it is ours.
Status TlsEngine::CheckPskOffer(const OfferedPsks& offer) {
  if (offer.identities.IsEmpty()) return kMalformedMessage;
  // It comes last (RFC 8446, 4.2.11), as the binders cover all before it.
  const bool last = handshake.peerOffer.extensions.EndsWith(ExtensionType::kPreSharedKey);
  if (offer.identities.Count() != offer.binders.Count() || !last) {
    return SendFatalAlert(Alert::kIllegalParameter, {"Invalid Pre-Shared Key extension"}, kTlsHandshakeFailed);
  }
  // Without the modes, the client has not said how it would resume (RFC 8446, 4.2.9).
  if (!handshake.peerOffer.offersPskModes) {
    return SendFatalAlert(Alert::kMissingExtension, {"A pre-shared key came without psk_key_exchange_modes"},
                          kTlsHandshakeFailed);
  }
  return kOk;
}

/// Resumes with the first ticket that is ours and whose binder is right. Deliberately, any other means no more than a
/// full handshake.
Status TlsEngine::ResumeWithTicket(const OfferedPsks& offer, bool sendsEarlyData) {
  const TlsHash hash = pending.PrfHash();
  const ByteView covered = handshake.transcript.View().first(handshake.transcript.Length() - offer.binderBytes.size());
  // Every binder covers the same bytes, so they are hashed once, when the first ticket opens: a hello may carry as
  // many identities as its length allows.
  ByteBuffer coveredHash;
  for (size_t i = 0; i < offer.identities.Count(); ++i) {
    TicketState ticket;
    // A session belongs to the server that the client named when it was made (RFC 6066, 3).
    if (OpenTicket(offer.identities[i], ticket).Failed() || !ticket.IsUsableWith(hash) ||
        !ticket.serverName.Equals(handshake.peerOffer.serverName.View())) {
      continue;
    }
    SecureByteBuffer psk;
    ByteBuffer binder;
    TRY(Tls13ResumptionPsk(hash, ticket.resumptionSecret, {}, psk));
    if (coveredHash.IsEmpty()) TRY(Digest(hash, {covered}, coveredHash));
    TRY(Tls13PskBinderFromHash(hash, psk, coveredHash, binder));
    if (!ConstantTimeEquals(offer.binders[i], binder)) continue;

    handshake.resuming = true;
    handshake.psk = std::move(psk);
    handshake.pskIndex = static_cast<uint16_t>(i);
    // The client has sealed its early data with the key and the suite of its first ticket.
    handshake.earlyDataAccepted =
        sendsEarlyData && ticket.maxEarlyData > 0 && i == 0 && ticket.cipherSuite == pending.suite->code;
    if (handshake.earlyDataAccepted) handshake.earlyDataLeft = ticket.maxEarlyData;
    break;
  }
  return kOk;
}

Status TlsEngine::SendServerFlight13(ByteView sharedSecret) {
  SecureByteBuffer earlySecret;
  TRY(handshake.schedule.Start(pending.PrfHash(), handshake.psk));
  if (handshake.earlyDataAccepted) TRY(DeriveLoggedSecret("c e traffic", "CLIENT_EARLY_TRAFFIC_SECRET", earlySecret));

  connection.state = handshake.earlyDataAccepted ? HandshakeState::kEndOfEarlyData : HandshakeState::kFinished;
  TRY(SendServerHello13());
  if (!handshake.helloRetried) TRY(SendCompatibilityChangeCipherSpec());
  TRY(Tls13HandshakeSecrets(sharedSecret));
  TRY(SendEncryptedExtensions());
  if (!handshake.resuming) {
    if (settings.requireClientCertificate) TRY(SendCertificateRequest13());
    TRY(SendCertificate());
    TRY(SendCertificateVerify());
  }
  TRY(SendFinished());
  TRY(Tls13ApplicationSecrets());
  return InstallSecret(TlsRole::kClient, handshake.earlyDataAccepted ? earlySecret : handshake.handshakeSecret.client);
}

Status TlsEngine::SendServerHello13() {
  ByteBuffer publicValue;
  ByteStream out;
  TRY(handshake.keyExchange.OwnPublicBytes(publicValue));
  TRY(WriteExtension(out, ExtensionType::kKeyShare, [&] {
    return WriteKeyShare(out, {handshake.keyExchange.Group(), publicValue});
  }));
  TRY(WriteUInt16Extension(out, ExtensionType::kSupportedVersions, kTls13));
  if (handshake.resuming) TRY(WriteUInt16Extension(out, ExtensionType::kPreSharedKey, handshake.pskIndex));
  return SendServerHello(pending.random.server, out.View());
}

Status TlsEngine::SendEncryptedExtensions() {
  ByteStream body;
  TRY(body.WriteNested(
      2, [&] { return handshake.earlyDataAccepted ? WriteExtension(body, ExtensionType::kEarlyData) : kOk; }));
  TRY(SendHandshake(HandshakeType::kEncryptedExtensions, body.View()));
  Log("Encrypted Extensions message sent");
  return kOk;
}

Status TlsEngine::SendCertificateRequest13() {
  CodeList schemes;
  ByteStream extensions;
  ByteStream body;
  TRY(OfferTls13Schemes(schemes));
  TRY(WriteCodeListExtension(extensions, ExtensionType::kSignatureAlgorithms, schemes));
  TRY(WriteCertificateRequest13({.extensions = extensions.View()}, body));
  return RequestCertificate(body.View());
}

Status TlsEngine::OnEndOfEarlyData(ByteView body) {
  if (!body.empty()) return kMalformedMessage;
  connection.state = HandshakeState::kFinished;
  return InstallSecret(TlsRole::kClient, handshake.handshakeSecret.client);
}

Status TlsEngine::OnClientFinished13(ByteView body) {
  TRY(VerifyFinished(body));
  TRY(InstallSecret(TlsRole::kClient, handshake.applicationSecret.client));
  TRY(CompleteHandshake());
  return SendNewSessionTicket13();
}

Status TlsEngine::SendNewSessionTicket13() {
  const uint32_t maxEarlyData = std::max(settings.maxEarlyDataSize, 0);
  TicketState state{.cipherSuite = pending.suite->code, .maxEarlyData = maxEarlyData};
  ByteBuffer ticket;
  ByteBuffer ageAdd;
  TRY(state.resumptionSecret.Assign(handshake.resumptionSecret));
  TRY(state.serverName.Assign(handshake.peerOffer.serverName));
  TRY(MakeTicket(state, ticket));
  TRY(RandomBytes(sizeof(uint32_t), ageAdd));

  ByteStream extensions;
  ByteStream body;
  if (maxEarlyData > 0) {
    TRY(WriteExtension(extensions, ExtensionType::kEarlyData, [&] { return extensions.WriteUInt32(maxEarlyData); }));
  }
  TRY(WriteNewSessionTicket13({.lifetime = kTicketLifetimeSeconds,
                               .ticket = ticket,
                               .ageAdd = static_cast<uint32_t>(LoadBE(ageAdd)),
                               .extensions = extensions.View()},
                              body));
  TRY(SendHandshake(HandshakeType::kNewSessionTicket, body.View()));
  Log("NewSessionTicket message sent");
  return kOk;
}

}  // namespace tamble
