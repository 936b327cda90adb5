#pragma once

// What ECDSA, ECDH and key generation share: the numbers of an EcKeyParts, checked against their curve.

#include <optional>

#include "pk/ec/ec_key_parts.h"
#include "pk/ec/ec_point.h"
#include "pk/fixed_big_num.h"
#include "pk/montgomery.h"

namespace tamble {

/// Arithmetic modulo the order n of a curve's base point.
class GroupOrder : public Montgomery {
 public:
  explicit GroupOrder(const EcCurve& curve) { Init(curve.n).Ignore(); }

  size_t BitLength() const { return LimbBitLength(Modulus()); }
  size_t ByteLength() const { return (BitLength() + 7) / 8; }

  /// d mod n. kInvalidEcKey when that is 0, kFixedNumberOverflow when `d` is absurdly long.
  Status LoadPrivate(ByteView d, Limbs scalar) const;
  /// A uniformly random number from 1 to n - 1.
  Status Draw(Limbs scalar) const;
};

/// The key's curve, or null when that is unknown or the key is an Edwards or Montgomery one. All of them are over prime
/// fields and have cofactor 1, so a point on the curve has order n.
const EcCurve* WeierstrassCurveOf(const EcKeyParts& key);

/// Qx and Qy, if they are a point on the curve.
std::optional<EcPoint> CheckedPublicPoint(const EcCurve& curve, const EcKeyParts& key);

}  // namespace tamble
