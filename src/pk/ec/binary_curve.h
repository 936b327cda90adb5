#pragma once

#include <optional>

#include "pk/ec/ec_curve.h"
#include "pk/ec/ec_point.h"

// Points of y^2 + x y = x^3 + a x^2 + b over a binary field, for public values only. The curve is one of the known
// parameter sets.

namespace tamble {

/// Whether both coordinates are field elements and satisfy the equation.
bool Ec2mIsOnCurve(const EcCurve& curve, const EcPoint& point);

/// k P, for a point on the curve.
std::optional<EcPoint> Ec2mMul(const EcCurve& curve, const EcPoint& p, ConstLimbs k);

/// The bit that stands for y in a compressed point: the lowest of y / x, and 0 when x is 0.
bool Ec2mCompressBit(const EcCurve& curve, const EcPoint& point);

/// The point with this x and this bit. Nothing when x is no field element or no such point exists.
std::optional<EcPoint> Ec2mDecompress(const EcCurve& curve, const Coordinate& x, bool bit);

}  // namespace tamble
