// The three forms of our ClientHello, and what each offers.

#include "framework/code_page.h"
#include "tls/named_group.h"
#include "tls/signature_scheme.h"
#include "tls/tls_engine.h"

namespace tamble {
namespace {

/// What the two TLS forms write at the same point of their lists.
Status WriteCommonOffers(const TlsSettings& settings, ByteStream& out) {
  if (!settings.alpnText.IsEmpty()) TRY(WriteAlpn(out, settings.alpnText.Text()));
  // The extension has an empty body; its presence alone is the offer.
  return settings.useExtendedMasterSecret ? WriteExtension(out, ExtensionType::kExtendedMasterSecret) : kOk;
}

}  // namespace

// PrepareClientHello comes first because each form reads the pending parameters and the suite list
// that it fills. TLS 1.3 has no renegotiation, so a renegotiating client falls back to the TLS
// form. With SSL 3.0 and TLS 1.2 enabled, for example, the first hello takes the SSL2 form, and a
// later one on the same connection the TLS form.
Status TlsEngine::SendClientHello() {
  const bool tls13 = IsVersionEnabled(settings.protocolMask, kTls13) && !IsRenegotiating();
  TRY(PrepareClientHello(tls13));
  if (tls13) {
    TRY(MakeKeyShares());
    return SendTls13ClientHello();
  }
  return IsVersionEnabled(settings.protocolMask, kSsl30) && !IsRenegotiating() ? SendSsl2ClientHello()
                                                                               : SendTlsClientHello();
}

Status TlsEngine::PrepareClientHello(bool offerTls13) {
  connection.state = HandshakeState::kServerHello;
  TRY(SetupPendingParams());
  handshake.ownOfferedTls13 = offerTls13;

  // A server renegotiates to get something new, such as our certificate, so that is always a full handshake.
  if (!IsRenegotiating() && IsSessionResumable() && (offerTls13 || !session.IsTls13())) {
    Log("Resuming previous SSL session.");
    TRY(pending.sessionId.Assign(session.sessionId));
    // An older session is resumed by its id and master secret. One of TLS 1.3 is resumed by its
    // ticket instead, which WriteSessionOffer adds, so no master secret is copied for it.
    handshake.ownOfferedSession = !session.IsTls13();
    if (handshake.ownOfferedSession) TRY(pending.masterSecret.Assign(session.masterSecret));
  }

  pending.maxVersion = HighestLegacyVersion(settings.protocolMask);
  if (pending.maxVersion == 0) return ReportError(kTlsUnsupported, {"No supported protocol versions enabled"});
  TRY(LogVersions());
  // The list is kept in the handshake because a HelloRetryRequest does not come through here
  // again: the second hello must offer the same suites as the first.
  TRY(FilterClientHelloSuites(settings.enabledCipherSuites.Text(), offerTls13 ? kTls13 : pending.maxVersion,
                              settings.allowWeakDh, settings.protocolMask, handshake.ownOfferedSuites));
  return LogSuites(handshake.ownOfferedSuites);
}

bool TlsEngine::IsSessionResumable() const {
  return settings.reuseSession && session.IsValid() && session.MatchesHost(settings.serverName.Text());
}

// Everything is taken from stored state and nothing is drawn anew, so the hello after a retry
// repeats the random, the session id and the suites of the first, as TLS 1.3 demands.
Status TlsEngine::DescribeClientHello(ClientHelloMessage& hello) const {
  hello.legacyVersion = pending.maxVersion;
  hello.random = pending.random.client;
  hello.sessionId = pending.sessionId;
  hello.compressionMethods = kNullCompression;
  return hello.cipherSuites.CopyFrom(handshake.ownOfferedSuites);
}

Status TlsEngine::SendSsl2ClientHello() {
  constexpr uint16_t kTwoByteHeader = 0x8000;
  // The SSL2 form carries a shorter challenge, which both sides take as the end of the client
  // random with zeros in front. This must happen before DescribeClientHello copies the random, or
  // the two sides would derive different keys.
  std::fill_n(pending.random.client.begin(), kHelloRandomLength - kSsl2ChallengeLength, 0);

  ClientHelloMessage hello;
  ByteStream message;
  uint8_t header[sizeof kTwoByteHeader];
  TRY(DescribeClientHello(hello));
  // It has no room for renegotiation_info (RFC 5746, 3.3), which the signalling suite asks for in its place.
  TRY(hello.cipherSuites.Append(kEmptyRenegotiationInfoScsv));
  handshake.ownOfferedExtensions.Clear();
  // The signalling suite allows the server to answer with renegotiation_info, so the extension
  // counts as offered although this hello has none.
  TRY(handshake.ownOfferedExtensions.Append(static_cast<uint16_t>(ExtensionType::kRenegotiationInfo)));
  TRY(WriteSsl2ClientHello(hello, message));
  // The top bit marks a header of two bytes, and the other 15 bits are the length: a message of 46
  // bytes gets 80 2E. The header belongs to the record, so the transcript below takes the message
  // without it.
  StoreBE(kTwoByteHeader | message.Length(), header);
  TRY(handshake.transcript.Append(message.View()));
  TRY(connection.pendingOutput.AppendAll({ByteView(header), message.View()}));
  Log("ClientHello (SSL2) message sent");
  return kOk;
}

Status TlsEngine::SendHelloWith(ByteView extensions) {
  ClientHelloMessage hello{.extensions = extensions};
  ByteStream body;
  TRY(DescribeClientHello(hello));
  handshake.ownOfferedExtensions.Clear();
  // The types are read back from the finished bytes, so the record of what we offered cannot
  // differ from what is sent.
  TRY(ForEachExtension(extensions, [&](ExtensionType type, ByteView) {
    return handshake.ownOfferedExtensions.Append(static_cast<uint16_t>(type));
  }));
  TRY(WriteClientHello(hello, body));
  // The binder is computed over the hello itself, so it can be filled in only once the body is
  // complete, and must be there before SendHandshake.
  if (!handshake.psk.IsEmpty()) TRY(FillInBinder(body));
  TRY(SendHandshake(HandshakeType::kClientHello, body.View()));
  Log("ClientHello message sent");
  return kOk;
}

Status TlsEngine::SendTlsClientHello() {
  ByteStream out;
  CodeList codes;
  if (IsHostNameForSni(settings.serverName.Text())) {
    ByteBuffer name;
    TRY(AssignAnsiAsUtf8(name, settings.serverName.Text()));
    TRY(WriteServerName(out, name));
  }
  if (HasEccCipherSuite(handshake.ownOfferedSuites)) {
    TRY(GroupCodes(settings.tls12SupportedGroups.Text(), codes));
    TRY(WriteCodeListExtension(out, ExtensionType::kSupportedGroups, codes));
    TRY(WriteEcPointFormats(out));
  }
  TRY(Tls12SignatureAlgorithmCodes(settings.tls12SignatureAlgorithms.Text(), codes));
  // Versions before TLS 1.2 do not know signature_algorithms.
  if (IsVersionEnabled(settings.protocolMask, kTls12) && !codes.IsEmpty()) {
    TRY(WriteCodeListExtension(out, ExtensionType::kSignatureAlgorithms, codes));
    TRY(OfferSchemes(codes));
  }
  TRY(WriteCommonOffers(settings, out));
  // Also while we refuse to renegotiate: the server learns that we would not be fooled by a renegotiation that a man in
  // the middle splices onto our first handshake (RFC 5746, 3.4).
  TRY(WriteRenegotiationInfo(out, connection.verifyData.client));
  // An empty body tells the server that we take tickets; a filled one asks it to resume the older
  // session.
  TRY(WriteExtension(out, ExtensionType::kSessionTicket,
                     handshake.ownOfferedSession ? session.ticket.View() : ByteView()));
  return SendHelloWith(out.View());
}

/// Also the second hello, after a HelloRetryRequest.
Status TlsEngine::SendTls13ClientHello() {
  ByteStream out;
  CodeList codes;
  TRY(EnabledVersions(settings.protocolMask, codes));
  // This is read now because the list is reused for the groups and the signature schemes below.
  const bool offersOlderVersions = codes.Count() > 1;
  // The list of versions has a length of one byte, unlike the other code lists here.
  TRY(WriteCodeListExtension(out, ExtensionType::kSupportedVersions, codes, 1));
  TRY(GroupCodes(settings.tls13SupportedGroups.Text(), codes));
  TRY(WriteCodeListExtension(out, ExtensionType::kSupportedGroups, codes));
  TRY(WriteExtension(out, ExtensionType::kKeyShare,
                     [&] { return out.WriteNested(2, [&] { return WriteKeyShares(out); }); }));
  if (!handshake.cookie.IsEmpty()) {
    TRY(WriteExtension(out, ExtensionType::kCookie, [&] { return out.WriteVector16(handshake.cookie); }));
  }
  TRY(WritePskKeyExchangeModes(out));
  if (IsHostNameForSni(settings.serverName.Text())) TRY(WriteServerName(out, settings.serverName));
  TRY(SignatureSchemeCodes(settings.tls13SignatureAlgorithms.Text(), codes));
  TRY(WriteCodeListExtension(out, ExtensionType::kSignatureAlgorithms, codes));
  TRY(OfferSchemes(codes));
  TRY(WriteCommonOffers(settings, out));
  if (offersOlderVersions) TRY(WriteRenegotiationInfo(out, {}));
  // This has to stay the last extension: TLS 1.3 requires it of pre_shared_key, and FillInBinder
  // writes the binder over the last bytes of the body.
  TRY(WriteSessionOffer(out));
  return SendHelloWith(out.View());
}

Status TlsEngine::MakeKeyShares() {
  CodeList groups;
  TRY(GroupCodes(settings.tls13SupportedGroups.Text(), groups));
  for (const uint16_t group : groups) {
    // The shares follow the order of the supported groups, and a group named only in
    // tls13KeyShareGroups gets none. If nothing matches, the hello goes out with an empty list,
    // and the server can ask for a group by a retry.
    if (settings.tls13KeyShareGroups.Contains(FindNamedGroup(group)->name)) TRY(AddKeyShare(group));
  }
  return kOk;
}

Status TlsEngine::AddKeyShare(uint16_t group) {
  KeyExchangeContext* share = handshake.keyShares.AppendNew();
  if (share == nullptr) return kOutOfMemory;
  TRY(share->InitNamedGroup(group));
  return share->GenerateOwnKey();
}

Status TlsEngine::WriteKeyShares(ByteStream& out) {
  for (const KeyExchangeContext& share : handshake.keyShares) {
    ByteBuffer publicValue;
    TRY(share.OwnPublicBytes(publicValue));
    TraceBytes("send keyshare pbk", publicValue);
    TRY(WriteKeyShare(out, {share.Group(), publicValue}));
  }
  return kOk;
}

/// The last extension: the remembered TLS 1.3 ticket, or else an empty session_ticket.
Status TlsEngine::WriteSessionOffer(ByteStream& out) {
  const bool hasTicket = IsSessionResumable() && session.IsTls13() && !session.ticket.IsEmpty();
  const CipherSuite* suite = hasTicket ? FindCipherSuiteByCode(session.cipherSuite) : nullptr;
  const TlsHash hash = suite != nullptr ? suite->PrfHashForVersion(kTls13) : TlsHash::kNone;
  // This must be read before the key is cleared. The clearing in turn makes SendHelloWith skip the
  // binder on each path below that offers no ticket.
  const bool wasOffered = !handshake.psk.IsEmpty();
  handshake.psk.Clear();

  // A second hello may drop a key that does not suit the server's hash, but adds nothing (RFC 8446, 4.1.2).
  if (handshake.helloRetried && wasOffered && hash != pending.PrfHash()) return kOk;
  // A retried hello whose first form had no ticket comes here even if one could be used now, and
  // writes the same empty extension again.
  if (suite == nullptr || (handshake.helloRetried && !wasOffered)) {
    return WriteExtension(out, ExtensionType::kSessionTicket);
  }
  handshake.pskHash = hash;
  TRY(Tls13ResumptionPsk(hash, session.masterSecret, session.ticketNonce, handshake.psk));
  // The hash length sets the room for the binder, which FillInBinder fills later.
  return WriteOfferedPsk(out, session.ticket, session.ObfuscatedTicketAge(), HashLength(hash));
}

Status TlsEngine::FillInBinder(ByteStream& body) {
  const size_t binderLength = HashLength(handshake.pskHash);
  ByteBuffer covered;
  ByteBuffer binder;
  // After a retry the binder also covers the hashed first hello and the HelloRetryRequest, which
  // the transcript holds by now.
  TRY(covered.Assign(handshake.transcript));
  TRY(AppendHandshakeMessage(HandshakeType::kClientHello, body.View(), covered));
  // The binder cannot cover itself, so the list of binders is cut off. With SHA-256 that is 35
  // bytes: two for the length of the list, one for that of the binder, and 32 for the binder. The
  // lengths further up still count them, since the body was written at full size.
  covered.Truncate(covered.Length() - SingleBinderListLength(binderLength));
  TRY(Tls13PskBinder(handshake.pskHash, handshake.psk, covered, binder));
  // With a body of 300 bytes and SHA-256, the binder goes to offset 268 and runs to the end.
  return body.PutBytesAt(body.Length() - binderLength, binder);
}

}  // namespace tamble
