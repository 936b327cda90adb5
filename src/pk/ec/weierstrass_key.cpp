/*
 * Turns the byte strings of an EC key into checked numbers: a private scalar modulo the group
 * order, and a public point that satisfies its curve's equation.
 */
#include "pk/ec/weierstrass_key.h"

#include "pk/ec/prime_curve.h"
#include "pk/random_number.h"

namespace tamble {

Status GroupOrder::LoadPrivate(ByteView d, Limbs scalar) const {
  FixedBigNum number;
  TRY(number.Load(d));
  // Any multiple of n reduces to 0, so d = n is refused just as d = 0 is.
  Reduce(scalar, number);
  return LimbsAreZero(scalar) ? kInvalidEcKey : kOk;
}

Status GroupOrder::Draw(Limbs scalar) const {
  RandomSource random;
  return RandomScalar(scalar, Modulus(), random);
}

const EcCurve* WeierstrassCurveOf(const EcKeyParts& key) {
  return key.IsEdwardsOrMontgomery() ? nullptr : key.GetCurve();
}

std::optional<EcPoint> CheckedPublicPoint(const EcCurve& curve, const EcKeyParts& key) {
  EcPoint point;
  if (!LoadLimbs(point.x, key.Qx) || !LoadLimbs(point.y, key.Qy) || !EcpIsOnCurve(curve, point)) return std::nullopt;
  return point;
}

}  // namespace tamble
