#include "cert/verify/chain_builder.h"

#include "cert/verify/issuer_constraints.h"
#include "cert/x509/name_compare.h"
#include "framework/date_time.h"
#include "pk/power_cost.h"

namespace tamble {
namespace {

/// A peer chooses the pool, and could otherwise ask for a check of every pair in it.
constexpr int kMostSignatureChecks = 100;

/// A peer also chooses the keys: one whose power would cost too much is passed over before it is used.
bool IsUsableIssuerKey(const KeyStore& key) {
  return key.type != KeyType::kNone && IsAffordablePower(key.rsa.n, key.rsa.e) &&
         IsAffordablePower(key.dsa.p, key.dsa.q);
}

bool IsRoot(const X509Certificate& certificate) {
  return IsSelfIssued(certificate) && VerifyIssuedSignature(certificate, certificate).Ok();
}

/// Such a root can say nothing of what it may do, so it may issue. A later one may only by its extensions.
bool IsVersion1Root(const X509Certificate& certificate) {
  constexpr int32_t kVersion3 = 2;
  return certificate.tbs.version != kVersion3 && certificate.tbs.extensions.IsEmpty() && IsRoot(certificate);
}

/// Trust in a certificate is no leave to issue: a configured one is held to the same rules as any other.
const X509Certificate* NextIssuer(const X509CertificateList& chain, const X509CertificateList& pool, int& checksLeft) {
  const X509Certificate& last = *chain.Last();
  for (const X509Certificate& candidate : pool) {
    if (!candidate.tbs.subject.Equals(last.tbs.issuer) || ContainsCertificate(chain, candidate)) continue;
    if (--checksLeft < 0) break;
    const bool entitled = MayIssue(candidate, chain) || IsVersion1Root(candidate);
    if (entitled && VerifyIssuedSignature(last, candidate).Ok()) return &candidate;
  }
  return nullptr;
}

}  // namespace

Status BuildCertificateChain(const X509Certificate& leaf, const X509CertificateList& pool,
                             const X509CertificateList& trusted, X509CertificateList& chain) {
  chain.Clear();
  TRY(chain.AppendCopy(leaf));
  int checksLeft = kMostSignatureChecks;
  while (const X509Certificate* issuer = NextIssuer(chain, pool, checksLeft)) {
    TRY(chain.AppendCopy(*issuer));
    // A CA that changes its key issues a certificate to itself that is no root (RFC 5280, 6.1).
    if (IsSelfIssued(*issuer) && (ContainsCertificate(trusted, *issuer) || IsRoot(*issuer))) break;
  }
  return kOk;
}

Status VerifyIssuedSignature(const X509Certificate& certificate, const X509Certificate& issuer) {
  if (!IsUsableIssuerKey(issuer.PublicKey())) return kUnsupportedIssuerKey;
  return VerifyWithKeyStore(issuer.PublicKey(), certificate.signature, certificate.tbsDer,
                            certificate.signatureAlgorithm);
}

Status VerifyCertificateDer(ByteView certificate, ByteView issuer) {
  X509Certificate decoded[2];
  TRY(ParseSingleCertificate(certificate, decoded[0]));
  TRY(ParseSingleCertificate(issuer, decoded[1]));
  return VerifyIssuedSignature(decoded[0], decoded[1]);
}

const X509Certificate* FindIssuer(const X509Certificate& certificate, const X509CertificateList& candidates) {
  for (const X509Certificate& candidate : candidates) {
    if (NamesEqualIgnoreCase(candidate.tbs.subject.Text(), certificate.tbs.issuer.Text()) &&
        VerifyIssuedSignature(certificate, candidate).Ok()) {
      return &candidate;
    }
  }
  return nullptr;
}

bool ContainsCertificate(const X509CertificateList& list, const X509Certificate& certificate) {
  return std::any_of(list.begin(), list.end(),
                     [&](const X509Certificate& member) { return member.der.Equals(certificate.der); });
}

int CheckValidityNow(std::string_view notBefore, std::string_view notAfter) {
  const DateFields date = GetUtcNowFields();
  ByteBuffer now;
  const Status status =
      now.Format("%04i%02i%02i%02i%02i%02i", date.year, date.month, date.day, date.hour, date.minute, date.second);
  if (status.Failed() || now.Text() < notBefore) return -1;
  return now.Text() > notAfter ? 1 : 0;
}

Status AppendDecodedCertificates(const PackedStringList& encoded, X509CertificateList& certificates) {
  for (const std::string_view der : encoded) {
    X509Certificate* certificate = certificates.AppendNew();
    TRY(certificate != nullptr ? ParseSingleCertificate(AsBytes(der), *certificate) : kOutOfMemory);
  }
  return kOk;
}

}  // namespace tamble
