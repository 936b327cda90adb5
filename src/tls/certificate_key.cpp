#include "tls/certificate_key.h"

#include "pk/number_bytes.h"
#include "tls/key_exchange.h"
#include "tls/named_group.h"
#include "tls/signature_scheme.h"

namespace tamble {
namespace {

/// The one scheme that TLS 1.3 has for a curve, or 0.
uint16_t SchemeOfCurve(uint16_t group) {
  switch (group) {
    case kGroupSecp256r1: return kEcdsaSecp256r1Sha256;
    case kGroupSecp384r1: return kEcdsaSecp384r1Sha384;
    case kGroupSecp521r1: return kEcdsaSecp521r1Sha512;
    case kGroupX25519: return kEd25519Scheme;
    case kGroupX448: return kEd448Scheme;
    default: return 0;
  }
}

}  // namespace

CertificateKey DescribeKey(const Certificate& certificate) {
  const KeyStore* key = certificate.Store().CurrentKey();
  if (key == nullptr || certificate.Decoded() == nullptr) return {};
  const CurveId curve = key->type == KeyType::kEc ? key->ec.curveId : key->eddsa.curveId;
  return {.type = key->type,
          .group = key->IsEllipticCurve() ? GroupOfCurve(curve) : uint16_t{0},
          .rsaBits = 8 * SignificantBytes(key->rsa.n).size()};
}

Status SignatureSchemesForCertificate(const CertificateKey& key, std::string_view setting, CodeList& schemes) {
  CodeList listed;
  TRY(SignatureSchemeCodes(setting, listed));
  schemes.Clear();
  // A client without a certificate still has to find something in common with the server's request.
  const bool takesPss = key.type == KeyType::kRsa || key.type == KeyType::kNone;
  for (const uint16_t scheme : listed) {
    if (takesPss ? IsPssScheme(scheme) : scheme == SchemeOfCurve(key.group)) TRY(schemes.Append(scheme));
  }
  return kOk;
}

uint16_t Tls12SchemeFor(const CertificateKey& key, TlsHash prfHash) {
  switch (key.type) {
    case KeyType::kRsa: return Tls12SignaturePair(prfHash, Tls12Signature::kRsa);
    case KeyType::kEc: return Tls12SignaturePair(prfHash, Tls12Signature::kEcdsa);
    case KeyType::kEdDsa: return SchemeOfCurve(key.group);
    default: return Tls12SignaturePair(TlsHash::kSha1, Tls12Signature::kDsa);
  }
}

SignatureScheme ResolveScheme(uint16_t scheme, const CertificateKey& key, TlsHash prfHash) {
  TlsHash hash = SignatureSchemeHash(scheme);
  if (hash == TlsHash::kNone && key.type != KeyType::kEdDsa)
    hash = key.type == KeyType::kRsa ? prfHash : TlsHash::kSha1;
  return {.hashName = HashName(hash), .usePss = IsPssScheme(scheme)};
}

Status SignatureText(const Certificate& certificate, const SignatureScheme& scheme, ByteBuffer& out) {
  std::string_view algorithm = certificate.PublicKeyAlgorithm();
  if (algorithm == "RSA_RSA") algorithm = "RSA";
  if (algorithm == "X957_DSA") algorithm = "DSA";
  return out.AssignAll({algorithm, '_', scheme.hashName, scheme.usePss ? "_PSS" : ""});
}

}  // namespace tamble
