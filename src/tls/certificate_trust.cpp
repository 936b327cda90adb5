// Whether the peer's certificate is to be trusted, and which chain goes with our own.

#include "cert/verify/chain_builder.h"
#include "cert/verify/peer_verification.h"
#include "tls/signature_scheme.h"
#include "tls/tls_engine.h"

namespace tamble {
namespace {

/// A certificate's signature algorithm, by each of its names, as a pair of TLS12SignatureAlgorithms.
struct CertificateSignature {
  std::string_view hash;
  std::string_view signature;
  // Written in capitals, because the lookup raises the certificate's name before it compares. A
  // row with fewer than three names leaves the remaining slots as empty views.
  std::string_view names[3];
};

constexpr CertificateSignature kCertificateSignatures[] = {
    {"md5", "rsa", {"RSA_MD5", "RSA_MD5RSA"}},
    {"sha1", "rsa", {"SHA1RSA", "RSA_SHA1", "RSA_SHA1RSA"}},
    {"sha224", "rsa", {"RSA-SHA224", "RSA_SHA224RSA"}},
    {"sha256", "rsa", {"RSA-SHA256", "RSA_SHA256RSA"}},
    {"sha384", "rsa", {"RSA-SHA384", "RSA_SHA384RSA"}},
    {"sha512", "rsa", {"RSA-SHA512", "RSA_SHA512RSA"}},
    {"sha1", "dsa", {"DATA_STRUCTURE", "DSA-SHA1"}},
    {"sha256", "dsa", {"DSA-WITH-SHA256"}},
    {"sha1", "ecdsa", {"ECDSA_SHA1"}},
    {"sha224", "ecdsa", {"ECDSA_SHA224", "ECDSA-WITH-SHA224"}},
    {"sha256", "ecdsa", {"ECDSA_SHA256", "ECDSA-WITH-SHA256"}},
    {"sha384", "ecdsa", {"ECDSA_SHA384", "ECDSA-WITH-SHA384"}},
    {"sha512", "ecdsa", {"ECDSA_SHA512", "ECDSA-WITH-SHA512"}},
};

/// PSS and EdDSA deliberately have no pair, and so are refused.
bool IsSignatureAlgorithmListed(std::string_view algorithm, std::string_view list, ByteBuffer& complaint) {
  if (algorithm.empty() || list.empty()) return true;
  ByteBuffer name;
  // A blank name has to stop here: it would equal the empty slot of the first row and pass for MD5
  // with RSA.
  if (name.AssignString(Trimmed(algorithm)).Failed() || name.IsEmpty()) return false;
  name.ToUpper();
  for (const CertificateSignature& row : kCertificateSignatures) {
    if (std::find(std::begin(row.names), std::end(row.names), name.Text()) == std::end(row.names)) continue;
    if (IsTls12SignatureAlgorithmAllowed(list, row.hash, row.signature)) return true;
    // The refusal stands whether or not its text could be built.
    complaint
        .AssignAll({"Unsupported certificate signature algorithm (", name, "). Supported signature algorithms: ", list})
        .Ignore();
    return false;
  }
  complaint.AssignAll({"Unrecognized server certificate signature algorithm (", name, ")."}).Ignore();
  return false;
}

// Gets the chain of our own certificate. An untrusted root is let pass when the last certificate
// is self-issued, as the chain then reaches its end; an untrusted chain that stops at an
// intermediate gives kTlsNoLocalChain, and so does any other nonzero status.
Status IssuerChainOf(Certificate& certificate, const TlsSettings& settings, X509CertificateList& chain) {
  uint32_t status = 0;
  const ChainSources sources{.trusted = settings.caCerts.Text(), .filePaths = settings.caCertFilePaths.Text()};
  TRY(certificate.GetChain(chain, status, settings.securityFlags, sources));
  // Whether to trust the root is the peer's business.
  return status == 0 || (status == kChainUntrusted && IsSelfIssued(*chain.Last())) ? kOk : kTlsNoLocalChain;
}

}  // namespace

// An accepted server certificate returns at once, with no chain built and no call to the owner.
// Otherwise the chain verdict comes first, then for a TLS 1.2 client the signature list, and last
// the owner, who thus has no say over a certificate that the list refuses.
bool TlsEngine::VerifyPeerCertificate(Certificate& peer, const PackedStringList& received, uint32_t revocationFlags) {
  if (IsClient() && IsAcceptedCertificate(peer.GetEncoded(), settings.acceptedServerCertificate)) return true;
  ByteBuffer chainPem;
  if (peer.Decoded() == nullptr || JoinCertificatesAsPem(received, chainPem).Failed()) return false;

  const PeerPolicy policy{.peerIsServer = IsClient(),
                          .serverName = settings.serverName.Text(),
                          .securityFlags = settings.securityFlags,
                          .revocationFlags = revocationFlags,
                          .fetch = settings.revocationFetch,
                          .trusted = settings.serverCaCerts.Text(),
                          .filePaths = settings.caCertFilePaths.Text(),
                          .excluded = settings.excludedCaCerts.Text()};
  ByteBuffer text;
  // A bad verdict does not return here: its code travels on to ReportPeerCertificate, where the
  // owner may still accept the certificate.
  const Status verdict = VerifyPeerChain(peer, received, policy, text);

  if (IsClient() && pending.version == kTls12 &&
      !IsSignatureAlgorithmListed(peer.SignatureAlgorithm(), settings.tls12SignatureAlgorithms.Text(), text)) {
    Log(text.Text());
    ReportError(kTlsCertificateRefused, {text}).Ignore();
    return false;
  }
  return ReportPeerCertificate(chainPem, peer, verdict.Code(), text.Text());
}

bool TlsEngine::ReportPeerCertificate(ByteView encoded, Certificate& peer, uint32_t code, std::string_view text) {
  const std::string_view whose = IsClient() ? "Server" : "Client";
  ByteBuffer verdict;
  if (ByteBuffer complaint; code != 0) {
    // The code is shown in two forms: 0x800B0109 becomes "[800B0109] " for the owner and "800b0109
    // " for the log, where a short code such as 0x12 is padded with blanks to four places.
    if (verdict.Format("[%X] ", code).Failed() || complaint.Format("%4x ", code).Failed()) return false;
    Log({"Error verifying ", whose, " certificate: ", complaint, text});
    ReportError(kCertificateNotAccepted, {"Error verifying ", whose, " certificate: ", complaint, text}).Ignore();
  }
  if (verdict.AppendString(text).Failed()) return false;

  // The owner gets the verdict as a preset answer and may turn it either way. What `accept` holds
  // after the call decides, so even a code of 0 can end in an alert.
  bool accept = code == 0;
  owner->OnPeerCertificate(encoded, peer, code, verdict.Text(), accept);
  if (accept) return true;

  Log({whose, " certificate verification failed. Aborting connection..."});
  SendFatalAlert(Alert::kCertificateUnknown, {whose, " certificate verification failed. Connection aborted."},
                 kCertificateNotAccepted)
      .Ignore();
  return false;
}

Status TlsEngine::BuildLocalChain(PackedStringList& chain) {
  X509CertificateList built;
  // Having no chain does not stop the handshake: the owner is told, and our certificate goes out
  // alone.
  if (IssuerChainOf(localCertificate, settings, built).Failed()) {
    NotifyOwner(kTlsNoLocalChain, "Could not get certificate chain for our certificate");
    return chain.AppendBytes(localCertificate.GetEncoded());
  }
  // Leaf, intermediate and root become leaf and intermediate. A chain of one, as for a self-signed
  // certificate, stays whole, or nothing would be sent.
  if (built.Count() > 1) built.Truncate(built.Count() - 1);  // The peer has to have the root already.
  for (const X509Certificate& certificate : built) TRY(chain.AppendBytes(certificate.der));
  return kOk;
}

}  // namespace tamble
