#pragma once

#include <array>
#include <optional>

#include "framework/bytes.h"
#include "pk/ec/ec_curve.h"
#include "pk/limbs.h"

namespace tamble {

/// Wide enough for the largest field, that of sect571.
using Coordinate = std::array<Limb, LimbsForBits(571)>;

/// An affine point. Where the point at infinity can occur, it is the empty std::optional.
struct EcPoint {
  Coordinate x{};
  Coordinate y{};

  bool operator==(const EcPoint&) const = default;
};

/// One of the numbers of a known curve, all of which fit.
inline Coordinate CurveConstant(ByteView bigEndian) {
  Coordinate value{};
  (void)LoadLimbs(value, bigEndian);
  return value;
}

inline EcPoint BasePoint(const EcCurve& curve) { return {CurveConstant(curve.Gx), CurveConstant(curve.Gy)}; }

}  // namespace tamble
