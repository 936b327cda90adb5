#pragma once

#include <optional>

#include "pk/ec/ec_curve.h"
#include "pk/ec/ec_point.h"

// Points of y^2 = x^3 + a x + b over a prime field. The curve is one of the known parameter sets.

namespace tamble {

/// Whether both coordinates are below p and satisfy the equation. The products below rely on the caller having asked.
bool EcpIsOnCurve(const EcCurve& curve, const EcPoint& point);

/// k P. For k below the order of P, the time depends on the number of k's limbs alone.
std::optional<EcPoint> EcpMul(const EcCurve& curve, const EcPoint& p, ConstLimbs k);

/// k G + l Q, for public scalars of equal length.
std::optional<EcPoint> EcpMulAddBase(const EcCurve& curve, ConstLimbs k, const EcPoint& q, ConstLimbs l);

/// The point with this x and this parity of y. Nothing when x is not below p or no such point exists.
std::optional<EcPoint> EcpDecompress(const EcCurve& curve, const Coordinate& x, bool oddY);

}  // namespace tamble
