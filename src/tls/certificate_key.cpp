#include "tls/certificate_key.h"

#include "cert/der/oids.h"
#include "framework/table_lookup.h"
#include "pk/number_bytes.h"
#include "tls/key_exchange.h"
#include "tls/named_group.h"
#include "tls/protocol_version.h"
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

struct HashOid {
  std::string_view oid;
  TlsHash hash;
};

constexpr HashOid kHashOids[] = {
    {oid::kSha1, TlsHash::kSha1},     {oid::kSha224, TlsHash::kSha224}, {oid::kSha256, TlsHash::kSha256},
    {oid::kSha384, TlsHash::kSha384}, {oid::kSha512, TlsHash::kSha512},
};

/// kNone for a hash that we do not know.
TlsHash HashOfOid(std::string_view oid) {
  const HashOid* row = FindRowIf(kHashOids, [&](const HashOid& entry) { return entry.oid == oid; });
  return row != nullptr ? row->hash : TlsHash::kNone;
}

/// Parameters in the certificate bind the key to one hash, to MGF1 with the same hash, to a salt at least so long and
/// to the trailer BC; without them the key is bound to PSS alone (RFC 4055, 3.1). The schemes of TLS salt with as
/// many bytes as the hash (RFC 8446, 4.2.3).
void ApplyPssParameters(const AlgorithmIdentifier& algorithm, CertificateKey& key) {
  key.pssOnly = true;
  if (algorithm.parameters.IsEmpty() || !algorithm.pss) return;
  const PssParameters& pss = *algorithm.pss;
  constexpr int32_t kTrailerBc = 1;
  const TlsHash hash = HashOfOid(pss.hashOid.Text());
  const TlsHash maskHash =
      pss.maskGenerationHashOid.IsEmpty() ? TlsHash::kSha1 : HashOfOid(pss.maskGenerationHashOid.Text());
  key.pssHash = hash;
  key.pssUnusable = hash == TlsHash::kNone || !pss.maskGenerationOid.Equals(oid::kMgf1) || maskHash != hash ||
                    pss.saltLength < 0 || static_cast<size_t>(pss.saltLength) > HashLength(hash) ||
                    pss.trailerField != kTrailerBc;
}

bool PssFitsKey(uint16_t scheme, const CertificateKey& key) {
  const TlsHash hash = SignatureSchemeHash(scheme);
  const bool hasRoom = key.rsaBits / 8 >= 2 * HashLength(hash) + 2;
  const bool allowed = !key.pssOnly || (!key.pssUnusable && (key.pssHash == TlsHash::kNone || key.pssHash == hash));
  return key.type == KeyType::kRsa && IsPssKeyScheme(scheme) == key.pssOnly && allowed && hasRoom;
}

}  // namespace

CertificateKey DescribeKey(const Certificate& certificate) {
  const KeyStore* key = certificate.Store().CurrentKey();
  const X509Certificate* decoded = certificate.Decoded();
  if (key == nullptr || decoded == nullptr) return {};
  const CurveId curve = key->type == KeyType::kEc ? key->ec.curveId : key->eddsa.curveId;
  CertificateKey described{.type = key->type,
                           .group = key->IsEllipticCurve() ? GroupOfCurve(curve) : uint16_t{0},
                           .rsaBits = 8 * SignificantBytes(key->rsa.n).size(),
                           .hasPrivateKey = certificate.HasPrivateKey()};
  const AlgorithmIdentifier& algorithm = decoded->tbs.publicKey.algorithm;
  if (key->type == KeyType::kRsa && algorithm.oid.Equals(oid::kRsaPss)) ApplyPssParameters(algorithm, described);
  return described;
}

bool SchemeFitsKey(uint16_t scheme, const CertificateKey& key, uint16_t version) {
  if (IsEdDsaScheme(scheme)) return key.type == KeyType::kEdDsa && scheme == SchemeOfCurve(key.group);
  if (IsPssScheme(scheme)) return PssFitsKey(scheme, key);
  if (SignatureSchemeHash(scheme) == TlsHash::kNone) return false;
  const auto signature = static_cast<Tls12Signature>(scheme & 0xFF);
  if (version >= kTls13) return key.type == KeyType::kEc && scheme == SchemeOfCurve(key.group);
  switch (signature) {
    case Tls12Signature::kRsa: return key.type == KeyType::kRsa && !key.pssOnly;
    case Tls12Signature::kDsa: return key.type == KeyType::kDsa;
    case Tls12Signature::kEcdsa: return key.type == KeyType::kEc;
  }
  return false;
}

bool TakesKeyTransport(const CertificateKey& key) { return key.type == KeyType::kRsa && !key.pssOnly; }

Status SignatureSchemesForCertificate(const CertificateKey& key, std::string_view setting, CodeList& schemes) {
  CodeList listed;
  TRY(SignatureSchemeCodes(setting, listed));
  schemes.Clear();
  for (const uint16_t scheme : listed) {
    // A client without a certificate still has to find something in common with the server's request.
    if (key.type == KeyType::kNone) {
      if (IsPssScheme(scheme)) TRY(schemes.Append(scheme));
      continue;
    }
    const uint16_t code = key.pssOnly && IsPssScheme(scheme) ? PssKeySchemeOf(scheme) : scheme;
    if (SchemeFitsKey(code, key, kTls13)) TRY(schemes.Append(code));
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
