// Certificates and the signatures made with them, for both roles and every version.

#include "tls/signature_scheme.h"
#include "tls/tls_engine.h"

namespace tamble {
namespace {

std::string_view Tls12SignatureName(KeyType type) {
  return type == KeyType::kRsa ? "rsa" : (type == KeyType::kDsa ? "dsa" : "ecdsa");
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

bool TlsEngine::IsAcceptableScheme(uint16_t scheme, const CertificateKey& key) const {
  if (CodeList fitting; connection.tls13) {
    return SignatureSchemesForCertificate(key, settings.tls13SignatureAlgorithms.Text(), fitting).Ok() &&
           fitting.Contains(scheme);
  }
  return SignatureSchemeHash(scheme) != TlsHash::kMd5 ||
         IsTls12SignatureAlgorithmAllowed(settings.tls12SignatureAlgorithms.Text(), "md5",
                                          Tls12SignatureName(key.type));
}

bool TlsEngine::IsSignedByPeer(ByteView data, const DigitallySigned& signature, uint16_t version) {
  Certificate& peer = handshake.peerCertificate;
  const CertificateKey key = DescribeKey(peer);
  const SignatureScheme method = ResolveScheme(signature.scheme, key, pending.suite->PrfHashForVersion(version));
  handshake.peerScheme = signature.scheme;
  return IsAcceptableScheme(signature.scheme, key) && peer.VerifySignature(signature.signature, data, method).Ok() &&
         SignatureText(peer, method, handshake.peerSignatureAlgorithm).Ok();
}

Status TlsEngine::CertificateVerifyContent(TlsRole signer, ByteView transcript, ByteBuffer& out) const {
  return connection.tls13 ? Tls13SignedContent(pending.PrfHash(), signer, transcript, out) : out.Assign(transcript);
}

Status TlsEngine::SendCertificateVerify() {
  const CertificateKey key = DescribeKey(localCertificate);
  if (key.type == KeyType::kNone) return kOk;
  if (!connection.tls13) {
    handshake.ownScheme = Tls12SchemeFor(key, key.type == KeyType::kEc ? TlsHash::kSha256 : pending.PrfHash());
  }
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
