/*
 * Copies, compares, completes and exports the keys held in a KeyStore, and generates new ones by
 * name. The type field decides which of the four sets of parts a method works on; copying alone
 * takes them all. Exports work on a copy, deriving missing numbers there before the private ones
 * are cleared, so the source stays as it was. HasPublicHalf builds on this: it exports the public
 * half and compares it with Equals.
 */
#include "cert/keys/key_store.h"

#include "pk/ec/ec_key_generation.h"
#include "pk/key_component.h"
#include "pk/number_bytes.h"
#include "pk/pk_status.h"

namespace tamble {
namespace {

// Compares by significant bytes, so that leading zero padding makes no difference: 00 A5 equals
// A5. A nonzero number present in just one of the keys makes them unequal.
template <class Parts, class... Members>
bool SameNumbers(const Parts& a, const Parts& b, Members... members) {
  return (EqualBytes(SignificantBytes(a.*members), SignificantBytes(b.*members)) && ...);
}

// Computes only if the CRT numbers are missing, so repeated calls cost little. A public key has
// nothing to derive and gives kOk.
Status Complete(RsaKeyParts& parts) {
  return parts.HasPrivateKey() && !parts.HasCrtParts() ? CompleteRsaKey(parts, Provider::kDefault) : kOk;
}

Status Complete(EcKeyParts& parts) {
  return parts.HasPrivateKey() && !parts.HasPublicKey() ? ComputeEcPublicKey(parts) : kOk;
}

// "ECDSA_P256" loses its prefix and matches the first curve as "P256". A bare "P256" gives
// kUnknown, because without the prefix only Ed25519 and Ed448 are considered.
CurveId CurveOfKeyName(std::string_view name) {
  constexpr std::string_view kEcdsaPrefix = "ECDSA_";
  constexpr std::string_view kNistNames[] = {"P256", "P384", "P521"};  // The first curve ids.

  const bool ecdsa = StartsWithIgnoreCase(name, kEcdsaPrefix);
  if (ecdsa) name.remove_prefix(kEcdsaPrefix.size());
  for (size_t id = 0; id < kCurveCount; ++id) {
    const auto curve = static_cast<CurveId>(id);
    // These two are for key agreement, not signing. Without this line the next test would let them
    // through behind an ECDSA prefix.
    if (curve == CurveId::kX25519 || curve == CurveId::kX448) continue;
    // Skips the curve when the prefix and the kind of curve disagree: an Ed curve with the prefix,
    // or another curve without it.
    if (ecdsa == (curve == CurveId::kEd25519 || curve == CurveId::kEd448)) continue;
    // The short names stand in for CurveIdToName on ids 0 to 2, so kNistNames must stay in step
    // with the order of CurveId.
    if (EqualsIgnoreCase(name, id < std::size(kNistNames) ? kNistNames[id] : CurveIdToName(curve))) return curve;
  }
  return CurveId::kUnknown;
}

}  // namespace

// Copies the parts of all types, whatever the type is. A failure midway leaves a mixture of old
// and new, so the target must then be discarded.
Status KeyStore::CopyFrom(const KeyStore& other) {
  type = other.type;
  TRY(rsa.Assign(other.rsa));
  TRY(dsa.Assign(other.dsa));
  TRY(ec.CopyFrom(other.ec));
  TRY(eddsa.CopyFrom(other.eddsa));
  TRY(attributeNames.CopyFrom(other.attributeNames));
  return attributeValues.CopyFrom(other.attributeValues);
}

Status KeyStore::AddAttribute(std::string_view name, std::string_view value) {
  TRY(attributeNames.AppendString(name));
  return attributeValues.AppendString(value);
}

bool KeyStore::HasPrivateKey() const {
  switch (type) {
    case KeyType::kRsa: return rsa.HasPrivateKey();
    case KeyType::kDsa: return dsa.HasPrivateKey();
    case KeyType::kEc: return ec.HasPrivateKey();
    case KeyType::kEdDsa: return eddsa.HasPrivateKey();
    default: return false;
  }
}

bool KeyStore::Equals(const KeyStore& other) const {
  using R = RsaKeyParts;
  using D = DsaKeyParts;
  using E = EcKeyParts;
  // Different types are treated as kNone, which is unequal. Two empty stores are therefore unequal
  // as well.
  switch (type == other.type ? type : KeyType::kNone) {
    case KeyType::kRsa: return SameNumbers(rsa, other.rsa, &R::e, &R::n, &R::p, &R::q, &R::dP, &R::dQ, &R::qInv, &R::d);
    case KeyType::kDsa: return SameNumbers(dsa, other.dsa, &D::p, &D::q, &D::g, &D::y, &D::spare, &D::x, &D::seed);
    // The curve is compared too, since equal coordinates mean nothing across different curves.
    case KeyType::kEc: return ec.curveId == other.ec.curveId && SameNumbers(ec, other.ec, &E::Qx, &E::Qy, &E::d);
    case KeyType::kEdDsa:
      // These keys are fixed-length byte strings in little-endian order, where a leading zero byte
      // counts, so they are compared whole.
      return eddsa.curveId == other.eddsa.curveId && eddsa.publicKey.Equals(other.eddsa.publicKey) &&
             eddsa.privateKey.Equals(other.eddsa.privateKey);
    default: return false;
  }
}

Status KeyStore::CompleteParts() {
  switch (type) {
    case KeyType::kRsa: return Complete(rsa);
    case KeyType::kDsa: return dsa.ComputePublicKey();
    case KeyType::kEc: return Complete(ec);
    case KeyType::kEdDsa: return Complete(eddsa);
    default: return kOk;
  }
}

Status KeyStore::CheckPrivateParts() const {
  switch (type) {
    case KeyType::kRsa: return CheckRsaPrivateParts(rsa);
    case KeyType::kDsa: return CheckDsaPrivateParts(dsa);
    case KeyType::kEc: return CheckEcPrivateParts(ec);
    case KeyType::kEdDsa: return CheckEcPrivateParts(eddsa);
    default: return kOk;
  }
}

Status KeyStore::ExportRsaKeyParts(RsaKeyParts& out, bool publicOnly) const {
  if (type != KeyType::kRsa) return kFailed;
  // Emptied first, so that nothing out held before can mix with the new key.
  out.Clear();
  TRY(out.Assign(rsa, !publicOnly));
  return Complete(out);
}

Status KeyStore::ExportDsaKeyParts(DsaKeyParts& out, bool publicOnly) const {
  if (type != KeyType::kDsa) return kFailed;
  TRY(out.Assign(dsa));
  // The public value is derived from x, so x may be cleared only after this step.
  TRY(out.ComputePublicKey());
  if (publicOnly) out.x.Clear();
  return kOk;
}

Status KeyStore::ExportEcKeyParts(EcKeyParts& out, bool publicOnly) const {
  if (!IsEllipticCurve()) return kFailed;
  TRY(out.CopyFrom(type == KeyType::kEc ? ec : eddsa));
  TRY(Complete(out));
  if (publicOnly) {
    // An EC key has its secret in d and an Ed key in privateKey; clearing both serves either type.
    // As with DSA, this has to follow Complete, which needs the secret.
    out.d.Clear();
    out.privateKey.Clear();
  }
  return kOk;
}

// Sets the type and the parts of that type only; other parts and attributes already in out remain,
// so pass an empty store.
Status KeyStore::ExportPublicKey(KeyStore& out) const {
  out.type = type;
  switch (type) {
    case KeyType::kRsa: return ExportRsaKeyParts(out.rsa, true);
    case KeyType::kDsa: return ExportDsaKeyParts(out.dsa, true);
    case KeyType::kEc: return ExportEcKeyParts(out.ec, true);
    case KeyType::kEdDsa: return ExportEcKeyParts(out.eddsa, true);
    default: return kOk;
  }
}

// The second key must be public only: its private numbers would make Equals fail. The matches flag
// is written only when the export succeeds.
Status KeyStore::HasPublicHalf(const KeyStore& publicKey, bool& matches) const {
  KeyStore own;
  TRY(ExportPublicKey(own));
  matches = own.Equals(publicKey);
  return kOk;
}

Status KeyEntry::CopyFrom(const KeyEntry& other) {
  version = other.version;
  TRY(algorithm.Assign(other.algorithm));
  return key.CopyFrom(other.key);
}

Status CreateKeyPairByName(std::string_view name, int32_t bits, KeyStore& key) {
  // The new key is built here and moved out at the end, so a failed generation leaves the caller's
  // key untouched.
  KeyStore made;
  if (EqualsIgnoreCase(name, "RSA")) {
    made.type = KeyType::kRsa;
    TRY(GenerateRsaKey(bits, made.rsa));
  } else if (EqualsIgnoreCase(name, "DSA")) {
    made.type = KeyType::kDsa;
    TRY(GenerateDsaKey(bits, made.dsa));
  } else {
    const CurveId curve = CurveOfKeyName(name);
    if (curve == CurveId::kUnknown) return kUnknownAlgorithm;
    // CurveOfKeyName accepts an Ed curve only without the prefix, and names with the prefix start
    // with "EC", so two letters settle the type. The size in bits is not used for curves.
    made.type = StartsWithIgnoreCase(name, "ED") ? KeyType::kEdDsa : KeyType::kEc;
    TRY(GenerateEcKey(curve, made.type == KeyType::kEc ? made.ec : made.eddsa, Provider::kDefault));
  }
  key = std::move(made);
  return kOk;
}

}  // namespace tamble
