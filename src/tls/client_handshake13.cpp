// The client from the ServerHello on, for TLS 1.3.

#include "tls/named_group.h"
#include "tls/tls_engine.h"

namespace tamble {

// The order of the steps matters. The random is looked at first because a HelloRetryRequest comes
// in the form of a ServerHello and returns before any key is made. After that, AcceptPskSelection
// has to run before the key schedule starts, since it empties handshake.psk when the server turned
// our ticket down, and the schedule is started with whatever that buffer then holds.
Status TlsEngine::OnServerHello13(const ServerHelloMessage& hello, const ReceivedExtensions& found, ByteView body) {
  if (!pending.sessionId.Equals(hello.sessionId)) {
    return SendFatalAlert(Alert::kIllegalParameter, {"The server did not echo the session id."});
  }
  // PrepareClientHello may have put the master secret of an older session here, for a server that
  // would pick TLS 1.2 or below. With TLS 1.3 chosen, that secret has no part in the handshake.
  pending.masterSecret.Clear();
  TRY(LogSelection("Selected cipher suite: "));
  const bool retry = EqualBytes(hello.random, kHelloRetryRandom);
  TRY(CheckExtensionsOf(found, retry ? ExtensionMessage::kHelloRetryRequest : ExtensionMessage::kServerHello));
  if (retry) return OnHelloRetryRequest(found, body);

  SecureByteBuffer sharedSecret;
  TRY(AcceptPskSelection(found));
  TRY(AcceptServerKeyShare(found));
  TRY(RejectPeerValue(handshake.keyExchange.Tls13SharedSecret(sharedSecret)));
  TRY(handshake.schedule.Start(pending.PrfHash(), handshake.psk));
  TRY(Tls13HandshakeSecrets(sharedSecret));
  connection.state = HandshakeState::kEncryptedExtensions;
  // What the server sends after its ServerHello is encrypted, so its handshake secret must be in
  // place before the next message is read.
  return InstallSecret(TlsRole::kServer, handshake.handshakeSecret.server);
}

Status TlsEngine::OnHelloRetryRequest(const ReceivedExtensions& found, ByteView body) {
  // The exchange sets the flag and yields its former value, so the first retry passes and the
  // second ends the handshake. WriteSessionOffer reads the same flag to know that it writes a
  // second hello.
  if (std::exchange(handshake.helloRetried, true)) {
    return SendFatalAlert(Alert::kUnexpectedMessage, {"Received a second HelloRetryRequest."});
  }
  const auto cookieExtension = found.Find(ExtensionType::kCookie);
  const auto shareExtension = found.Find(ExtensionType::kKeyShare);
  // A retry must change the hello (RFC 8446, 4.1.4).
  if (!cookieExtension && !shareExtension) {
    return SendFatalAlert(Alert::kIllegalParameter, {"The HelloRetryRequest asks for nothing new."});
  }
  if (cookieExtension) TRY(TakeRetryCookie(*cookieExtension));
  // Without a key_share extension the list stays as it is, and the second hello repeats the first
  // shares next to the cookie.
  if (shareExtension) TRY(TakeRetryGroup(*shareExtension));
  // TLS 1.3 hashes a retried handshake as if the first hello were a short message that holds its
  // hash. This has to be done before the second hello is built, because FillInBinder copies the
  // transcript into what the binder covers.
  TRY(ReplaceFirstHelloByHash(pending.PrfHash(), TranscriptBefore(body).size(), handshake.transcript));
  TRY(LogVersions());
  TRY(LogSuites(handshake.ownOfferedSuites));
  return SendTls13ClientHello();
}

/// The cookie goes back in the second hello as it came (RFC 8446, 4.2.2).
Status TlsEngine::TakeRetryCookie(ByteView extension) {
  ByteView cookie;
  TRY(ReadVector16Body(extension, cookie));
  if (cookie.empty()) return kMalformedMessage;  // RFC 8446, 4.2.2.
  return handshake.cookie.Assign(cookie);
}

/// The second hello carries one share, of the group that the server asks for.
Status TlsEngine::TakeRetryGroup(ByteView extension) {
  uint16_t group = 0;
  TRY(ReadUInt16Body(extension, group));
  if (FindNamedGroup(group) == nullptr) {
    return SendFatalAlert(Alert::kDecodeError,
                          {"Cannot find a matched group id in HELLO_RETRY_REQUEST, the selected groupid is: ", group});
  }
  // Only a group of our own list, or a server could talk us into one that the user left out (RFC 8446, 4.1.4).
  CodeList listed;
  TRY(GroupCodes(settings.tls13SupportedGroups.Text(), listed));
  if (!listed.Contains(group)) {
    return SendFatalAlert(Alert::kIllegalParameter,
                          {"The HelloRetryRequest asks for a group that was not offered: ", group});
  }
  // The server has that share already (RFC 8446, 4.2.8).
  for (const KeyExchangeContext& share : handshake.keyShares) {
    if (share.Group() == group) {
      return SendFatalAlert(Alert::kIllegalParameter,
                            {"The HelloRetryRequest asks for a key share that was sent: ", group});
    }
  }
  // The old shares go only now, since the loop above compares against them. If we sent a share for
  // x25519 and the server asks for secp256r1, no entry matches, the list is emptied, and
  // WriteKeyShares then finds just the new secp256r1 share.
  handshake.keyShares.Clear();
  return AddKeyShare(group);
}

Status TlsEngine::AcceptPskSelection(const ReceivedExtensions& found) {
  const auto extension = found.Find(ExtensionType::kPreSharedKey);
  if (!extension) {
    // No answer means a full handshake. The key must not stay, or the schedule would start from a
    // secret that the server does not use.
    handshake.psk.Clear();
    return kOk;
  }
  uint16_t identity = 0;
  TRY(ReadUInt16Body(*extension, identity));
  // WriteSessionOffer offers a single ticket, so 0 is the one index that can be right. The hash
  // must agree as well: a key made for SHA-384 cannot be used when the server picks a suite with
  // SHA-256.
  if (identity != 0 || handshake.psk.IsEmpty() || handshake.pskHash != pending.PrfHash()) {
    return SendFatalAlert(Alert::kIllegalParameter, {"The server selected a pre-shared key that was not offered."});
  }
  handshake.resuming = true;
  return kOk;
}

Status TlsEngine::AcceptServerKeyShare(const ReceivedExtensions& found) {
  KeyShare theirs;
  if (const auto extension = found.Find(ExtensionType::kKeyShare)) {
    ByteReader in(*extension);
    TRY(ReadKeyShare(in, theirs));
    // A ServerHello holds one share and not a list, so bytes after it make the message malformed.
    TRY(ExpectEnd(in));
    TRY(LogGroup(theirs.group));
  }
  for (KeyExchangeContext& ours : handshake.keyShares) {
    if (ours.Group() != theirs.group) continue;
    // The context with our private key moves out of the list, and OnServerHello13 takes the shared
    // secret from it. Returning at once keeps the emptied entry from being looked at again.
    handshake.keyExchange = std::move(ours);
    return RejectPeerValue(handshake.keyExchange.SetPeerPublic(theirs.publicValue));
  }
  return SendFatalAlert(Alert::kIllegalParameter, {"The server answered none of the key shares."});
}

/// Of what our hello asks, only these three can be answered here; the content of server_name is nothing to us.
Status TlsEngine::OnEncryptedExtensions(ByteView body) {
  ByteView block;
  ReceivedExtensions found;
  TRY(ReadVector16Body(body, block));
  // A server that resumes sends no certificate, as the pre-shared key already proves who it is, so
  // its Finished comes next.
  connection.state = handshake.resuming ? HandshakeState::kFinished : HandshakeState::kRequestOrCertificate;
  TRY(ReadExtensionsOf(block, ExtensionMessage::kEncryptedExtensions, found));
  // The groups are decoded only to hold the list to its format; the result is dropped.
  if (CodeList groups; const auto list = found.Find(ExtensionType::kSupportedGroups)) TRY(ReadCodeList(*list, groups));
  const auto alpn = found.Find(ExtensionType::kAlpn);
  return alpn ? AcceptSelectedProtocol(*alpn, true) : kOk;
}

Status TlsEngine::OnCertificateRequest13(ByteView body) {
  CertificateRequestMessage request;
  ReceivedExtensions found;
  TRY(ReadCertificateRequest13(body, request));
  // Only a request after the handshake names a context (RFC 8446, 4.3.2).
  if (!request.requestContext.empty()) {
    return SendFatalAlert(Alert::kIllegalParameter, {"The CertificateRequest of the handshake has a request context."});
  }
  TRY(handshake.requestContext.Assign(request.requestContext));
  handshake.clientCertRequested = true;
  connection.state = HandshakeState::kCertificate;

  CodeList own;
  TRY(SignatureSchemesForCertificate(DescribeKey(localCertificate), settings.tls13SignatureAlgorithms.Text(), own));
  // Our first scheme stands until signature_algorithms, in the loop below, yields one that the
  // server takes too.
  if (!own.IsEmpty()) handshake.ownScheme = own[0];

  TRY(ReadExtensionsOf(request.extensions, ExtensionMessage::kCertificateRequest, found));
  for (const auto& [type, content] : found.All()) {
    if (type != ExtensionType::kSignatureAlgorithms && type != ExtensionType::kSignatureAlgorithmsCert) {
      // The spelling is deliberate.
      Log({"Unknown extention \"", static_cast<int>(type), "\" in the CertificateRequest, ignore it."});
      continue;
    }
    CodeList wanted;
    TRY(ReadCodeList(content, wanted));
    if (own.IsEmpty()) {
      return SendFatalAlert(Alert::kHandshakeFailure,
                            {"Invalid signature schemes: ", settings.tls13SignatureAlgorithms});
    }
    const uint16_t scheme = FirstCommonCode(wanted, own);
    if (scheme == 0) return SendFatalAlert(Alert::kMissingExtension, {"Could not agree on a signature scheme"});
    // The other list is about the signatures in certificates, not about the one that we make.
    if (type == ExtensionType::kSignatureAlgorithms) handshake.ownScheme = scheme;
  }
  return kOk;
}

// Nothing of ours goes out before the server's Finished has been verified. The application secrets
// cover the transcript up to that Finished, so they are derived before our own messages are added
// to it.
Status TlsEngine::OnServerFinished13(ByteView body) {
  TRY(VerifyFinished(body));
  TRY(Tls13ApplicationSecrets());
  if (handshake.clientCertRequested) {
    TRY(SendCertificate());
    TRY(SendCertificateVerify());
  }
  TRY(SendFinished());
  // Our certificate messages and Finished still travel under the handshake secret, so the switch
  // to the application secret has to wait until they are sent.
  TRY(InstallSecret(TlsRole::kClient, handshake.applicationSecret.client));
  return CompleteHandshake();
}

Status TlsEngine::OnNewSessionTicket13(ByteView body) {
  NewSessionTicketMessage message;
  ReceivedExtensions found;
  TlsSession made;
  TRY(ReadNewSessionTicket13(body, message));
  // We send no early data, so early_data, the one extension that it may hold, is nothing to us.
  TRY(ReadExtensionsOf(message.extensions, ExtensionMessage::kNewSessionTicket, found));
  TRY(StoreSession(made, handshake.resumptionSecret));
  TRY(made.ticket.Assign(message.ticket));
  TRY(made.ticketNonce.Assign(message.nonce));
  made.lifetime = message.lifetime;
  made.ticketAgeAdd = message.ageAdd;
  // The session is built aside and moved in only here, so a ticket that fails halfway leaves the
  // former session usable. When several tickets come, the last one wins.
  session = std::move(made);
  return kOk;
}

}  // namespace tamble
