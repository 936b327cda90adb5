#pragma once

#include <optional>

#include "framework/bytes.h"
#include "pk/ec/ec_point.h"

namespace tamble {

/// GF(2^m) in a polynomial basis: bit i of an element is the coefficient of x^i. No key lives on a binary curve, so
/// this is written to be short, and is neither fast nor constant-time.
class BinaryField {
 public:
  explicit BinaryField(ByteView modulus);

  /// Whether the degree is below m, as every operation requires.
  bool Contains(const Coordinate& a) const { return LimbBitLength(a) <= degree; }

  static Coordinate Add(Coordinate a, const Coordinate& b);
  Coordinate Mul(const Coordinate& a, const Coordinate& b) const;
  Coordinate Square(const Coordinate& a) const { return Mul(a, a); }
  /// a / b. Division by zero gives zero.
  Coordinate Div(const Coordinate& a, const Coordinate& b) const;
  Coordinate SquareRoot(Coordinate a) const;
  /// A z with z^2 + z = beta, if there is one. The other is z + 1.
  std::optional<Coordinate> SolveQuadratic(const Coordinate& beta) const;

 private:
  /// a / x
  Coordinate Halve(Coordinate a) const;

  Coordinate polynomial;
  size_t degree;
};

}  // namespace tamble
