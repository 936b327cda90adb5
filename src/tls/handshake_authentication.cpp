// Certificates and the signatures made with them, for both roles and every version.

#include "tls/signature_scheme.h"
#include "tls/tls_engine.h"

namespace tamble {
namespace {

/// "all" in TLS12SignatureAlgorithms, for either byte of a pair.
constexpr unsigned kAnyPairByte = 255;

/// Whether a scheme that we listed, or a pair of TLS12SignatureAlgorithms, covers this one.
bool Covers(uint16_t listed, uint16_t scheme) {
  const auto matches = [](unsigned ours, unsigned theirs) { return ours == kAnyPairByte || ours == theirs; };
  return matches(listed >> 8, scheme >> 8) && matches(listed & 0xFF, scheme & 0xFF);
}

}  // namespace

Status TlsEngine::RequestCertificate(ByteView body) {
  handshake.clientCertRequested = true;
  connection.state = HandshakeState::kCertificate;
  TRY(SendHandshake(HandshakeType::kCertificateRequest, body));
  Log("CertificateRequest message sent");
  return kOk;
}

Status TlsEngine::SendCertificate() {
  CertificateMessage message{.tls13 = connection.tls13, .requestContext = handshake.requestContext};
  if (DescribeKey(localCertificate).type != KeyType::kNone) {
    TRY(BuildLocalChain(message.certificates));
    TRY(handshake.localSignatureText.AssignString(localCertificate.SignatureAlgorithm()));
  }
  ByteStream body;
  TRY(WriteCertificate(message, body));
  TRY(SendHandshake(HandshakeType::kCertificate, body.View()));
  Log(message.certificates.IsEmpty() ? "Client certificate is not specified." : "Certificate sent to peer");
  return kOk;
}

Status TlsEngine::OnCertificate(ByteView body) {
  CertificateMessage message{.tls13 = connection.tls13};
  TRY(ReadCertificate(body, message));
  for (ReceivedExtensions found; const ByteView block : message.entryExtensions) {
    TRY(ReadExtensionsOf(block, ExtensionMessage::kCertificate, found));
  }
  // A server's has none, and a client's echoes that of our request, which has none either (RFC 8446, 4.4.2).
  if (!message.requestContext.empty()) {
    return SendFatalAlert(Alert::kIllegalParameter, {"The Certificate has a request context that was not asked for."});
  }
  if (message.certificates.IsEmpty()) {
    if (IsClient()) return RejectUnexpected("Certificate");
    // A server asks for a certificate only when it insists on one.
    return SendFatalAlert(connection.tls13 ? Alert::kCertificateRequired : Alert::kHandshakeFailure,
                          {"Client did not send any certificates and SSLAuthenticateClients is true"},
                          kTlsHandshakeFailed);
  }
  connection.state = connection.tls13 ? HandshakeState::kCertificateVerify : HandshakeState::kClientKeyExchange;
  return AcceptPeerChain(message.certificates);
}

Status TlsEngine::AcceptPeerChain(const PackedStringList& chain) {
  Certificate& peer = handshake.peerCertificate;
  if (const Status loaded = peer.LoadEncoded(chain.BytesAt(0)); loaded.Failed()) {
    return SendFatalAlert(Alert::kCertificateUnknown, {"The certificate of the peer cannot be decoded."}, loaded);
  }
  const uint32_t revocationFlags = settings.RevocationFlags();
  const bool accepted = VerifyPeerCertificate(peer, chain, revocationFlags);
  if (revocationFlags != 0) Log(accepted ? "OCSP/CRL check OK." : "OCSP/CRL check failed.");
  if (!accepted) return kTlsCertificateRefused;

  connection.errorReported = false;  // The owner may have overruled a complaint.
  return handshake.peerSignatureAlgorithm.AssignString(peer.SignatureAlgorithm());
}

Status TlsEngine::SignWithLocalCertificate(ByteView data, uint16_t scheme, uint16_t version, ByteStream& out) {
  const SignatureScheme method = ResolveScheme(version >= kTls12 ? scheme : 0, DescribeKey(localCertificate),
                                               pending.suite->PrfHashForVersion(version));
  ByteBuffer signature;
  TRY(localCertificate.SignData(data, method, signature));
  TRY(SignatureText(localCertificate, method, handshake.localSignatureText));
  return WriteDigitallySigned({scheme, signature}, version, out);
}

/// One rule for a ServerKeyExchange and for a CertificateVerify in either direction: the peer signs with a scheme that
/// we listed for it, and that its key can make (RFC 5246, 7.4.1.4.1 and 7.4.8; RFC 8446, 4.4.3). A TLS 1.2 hello
/// without a list asks for SHA-1. Below TLS 1.2 a signature names no scheme.
bool TlsEngine::IsAcceptableScheme(uint16_t scheme, const CertificateKey& key, uint16_t version) const {
  if (version < kTls12) return true;
  const CodeList& listed = handshake.ownOfferedSchemes;
  bool offered = listed.IsEmpty() && version == kTls12 && SignatureSchemeHash(scheme) == TlsHash::kSha1;
  for (const uint16_t code : listed) offered = offered || Covers(code, scheme);
  return offered && SchemeFitsKey(scheme, key, version);
}

Status TlsEngine::OfferSchemes(const CodeList& schemes) { return handshake.ownOfferedSchemes.CopyFrom(schemes); }

/// Only the schemes that may sign a handshake: a request that listed PKCS #1 v1.5 would list what we then refuse.
Status TlsEngine::OfferTls13Schemes(CodeList& schemes) {
  CodeList listed;
  TRY(SignatureSchemeCodes(settings.tls13SignatureAlgorithms.Text(), listed));
  schemes.Clear();
  for (const uint16_t scheme : listed) {
    if (SignsTls13Handshakes(scheme)) TRY(schemes.Append(scheme));
  }
  return OfferSchemes(schemes);
}

/// For our TLS 1.2 CertificateVerify: the pair that we always used, when the server listed it and our key can make it,
/// or else the first of the server's list that our key can make (RFC 5246, 7.4.8). An RSASSA-PSS key makes no pair.
uint16_t TlsEngine::ChooseClientScheme(const CodeList& requested) const {
  const CertificateKey key = DescribeKey(localCertificate);
  const uint16_t usual = Tls12SchemeFor(key, key.type == KeyType::kEc ? TlsHash::kSha256 : pending.PrfHash());
  const bool usualFits = SchemeFitsKey(usual, key, kTls12);
  if (usualFits && (requested.IsEmpty() || requested.Contains(usual))) return usual;
  for (const uint16_t scheme : requested) {
    if (SignatureSchemeHash(scheme) != TlsHash::kMd5 && SchemeFitsKey(scheme, key, kTls12)) return scheme;
  }
  return usual;
}

bool TlsEngine::IsSignedByPeer(ByteView data, const DigitallySigned& signature, uint16_t version) {
  Certificate& peer = handshake.peerCertificate;
  const CertificateKey key = DescribeKey(peer);
  const SignatureScheme method = ResolveScheme(signature.scheme, key, pending.suite->PrfHashForVersion(version));
  handshake.peerScheme = signature.scheme;
  if (!IsAcceptableScheme(signature.scheme, key, version)) {
    Log({"The peer signed with a scheme that was not offered, or that does not suit its key: ", Hex(signature.scheme)});
    return false;
  }
  return peer.VerifySignature(signature.signature, data, method).Ok() &&
         SignatureText(peer, method, handshake.peerSignatureAlgorithm).Ok();
}

Status TlsEngine::CertificateVerifyContent(TlsRole signer, ByteView transcript, ByteBuffer& out) const {
  return connection.tls13 ? Tls13SignedContent(pending.PrfHash(), signer, transcript, out) : out.Assign(transcript);
}

Status TlsEngine::SendCertificateVerify() {
  const CertificateKey key = DescribeKey(localCertificate);
  if (key.type == KeyType::kNone) return kOk;
  ByteBuffer content;
  ByteStream body;
  TRY(CertificateVerifyContent(role, handshake.transcript, content));
  TRY(SignWithLocalCertificate(content, handshake.ownScheme, pending.version, body));
  TraceBytes("Calc certificate verify, hsMessages:", content);
  TraceBytes("Calc certificate verify, signature:", body.View());
  return SendHandshake(HandshakeType::kCertificateVerify, body.View());
}

Status TlsEngine::OnCertificateVerify(ByteView body) {
  DigitallySigned signature;
  ByteBuffer content;
  TRY(ReadDigitallySigned(body, pending.version, signature));
  TRY(CertificateVerifyContent(PeerOf(role), TranscriptBefore(body), content));
  if (!IsSignedByPeer(content, signature, pending.version)) {
    // Deliberately without an alert, and with the same line in both roles.
    Log("Could not validate client certificate verify message");
    return ReportError(kTlsHandshakeFailed, {"Could not verify certificate verify signature"});
  }
  connection.state = connection.tls13 ? HandshakeState::kFinished : HandshakeState::kChangeCipherSpec;
  return kOk;
}

}  // namespace tamble
