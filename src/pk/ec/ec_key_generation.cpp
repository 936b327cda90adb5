/*
 * Makes key pairs, derives public keys from private ones, and checks that a stored pair belongs
 * together. Both creation and checking go through ComputeEcPublicKeySoft, which picks the
 * arithmetic by curve. Weierstrass keys are numbers below the group order, while the other four
 * curves use byte strings.
 */
#include "pk/ec/ec_key_generation.h"

#include "crypto/random.h"
#include "pk/ec/ec_numbers.h"
#include "pk/ec/eddsa.h"
#include "pk/ec/prime_curve.h"
#include "pk/ec/weierstrass_key.h"
#include "pk/ec/xdh.h"
#include "pk/number_bytes.h"

namespace tamble {
namespace {

Status DrawWeierstrassKey(EcKeyParts& parts) {
  const EcCurve* curve = WeierstrassCurveOf(parts);
  if (!curve) return kInvalidEcKey;
  const GroupOrder n(*curve);
  FixedBigNum d(n.Size());
  TRY(n.Draw(d));
  // The width is that of the order, not of the field, so leading zeros are kept and the length
  // doesn't depend on the value drawn.
  return FixedToBytes(d, n.ByteLength(), parts.d);
}

Status DrawEdwardsMontgomeryKey(EcKeyParts& parts) {
  SecureByteBuffer key;
  TRY(key.Resize(CurveFieldSize(parts.curveId)));
  TRY(RandomSource().Generate(key.MutableView()));
  // Only the X curves store the clamped scalar. An Ed25519 or Ed448 key is a seed that stays as
  // drawn, because signing hashes it and clamps the hash.
  if (parts.curveId == CurveId::kX25519) ClampScalar25519(key.MutableView());
  if (parts.curveId == CurveId::kX448) ClampScalar448(key.MutableView());
  return parts.privateKey.Assign(key);
}

Status ComputeWeierstrassPublicKey(EcKeyParts& parts) {
  const EcCurve* curve = WeierstrassCurveOf(parts);
  if (!curve) return kInvalidEcKey;
  const GroupOrder n(*curve);
  FixedBigNum d(n.Size());
  // The scalar may come from a loaded key, whose numbers ValidateEcKeyParts doesn't examine, so it
  // goes through LoadPrivate before it is used.
  TRY(n.LoadPrivate(parts.d, d));
  const auto q = EcpMul(*curve, BasePoint(*curve), d);
  if (!q) return kInvalidEcKey;
  TRY(FixedToBytes(q->x, curve->FieldSize(), parts.Qx));
  return FixedToBytes(q->y, curve->FieldSize(), parts.Qy);
}

}  // namespace

Status GenerateEcKeyPair(CurveId curveId, EcKeyParts& parts) {
  parts.Clear();
  // Clear has just reset the curve to secp256r1, so it must be set afterwards. The identifier
  // comes by value and survives even when it was read from `parts` itself.
  parts.curveId = curveId;
  TRY(parts.IsEdwardsOrMontgomery() ? DrawEdwardsMontgomeryKey(parts) : DrawWeierstrassKey(parts));
  return ComputeEcPublicKeySoft(parts);
}

Status ComputeEcPublicKeySoft(EcKeyParts& parts) {
  if (!parts.HasPrivateKey() || parts.HasPublicKey()) return kOk;
  switch (parts.curveId) {
    case CurveId::kEd25519: return Ed25519PublicKey(parts.privateKey, parts.publicKey);
    case CurveId::kEd448: return Ed448PublicKey(parts.privateKey, parts.publicKey);
    case CurveId::kX25519: return X25519PublicKey(parts.privateKey, parts.publicKey);
    case CurveId::kX448: return X448PublicKey(parts.privateKey, parts.publicKey);
    default: return ComputeWeierstrassPublicKey(parts);
  }
}

Status CheckEcPrivateParts(const EcKeyParts& parts) {
  if (!parts.HasPrivateKey() || !parts.HasPublicKey()) return kOk;
  // Only the private part is copied, since ComputeEcPublicKeySoft returns at once when it finds a
  // public key.
  EcKeyParts derived;
  derived.curveId = parts.curveId;
  TRY(parts.IsEdwardsOrMontgomery() ? derived.privateKey.Assign(parts.privateKey) : derived.d.Assign(parts.d));
  TRY(ComputeEcPublicKeySoft(derived));
  const bool same = parts.IsEdwardsOrMontgomery()
                        ? derived.publicKey.Equals(parts.publicKey)
                        : EqualBytes(SignificantBytes(derived.Qx), SignificantBytes(parts.Qx)) &&
                              EqualBytes(SignificantBytes(derived.Qy), SignificantBytes(parts.Qy));
  return same ? kOk : kEcKeyPartsDisagree;
}

}  // namespace tamble
