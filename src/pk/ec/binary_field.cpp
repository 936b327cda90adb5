#include "pk/ec/binary_field.h"

#include <utility>

namespace tamble {

BinaryField::BinaryField(ByteView modulus)
    : polynomial(CurveConstant(modulus)), degree(LimbBitLength(polynomial) - 1) {}

Coordinate BinaryField::Add(Coordinate a, const Coordinate& b) {
  for (size_t i = 0; i < a.size(); ++i) a[i] ^= b[i];
  return a;
}

Coordinate BinaryField::Mul(const Coordinate& a, const Coordinate& b) const {
  Coordinate product{};
  for (size_t bit = degree; bit-- > 0;) {
    ShiftLimbsLeft(product, product, 1);
    if (LimbBits(product, degree, 1)) product = Add(product, polynomial);
    if (LimbBits(b, bit, 1)) product = Add(product, a);
  }
  return product;
}

Coordinate BinaryField::Halve(Coordinate a) const {
  if (a[0] & 1) a = Add(a, polynomial);
  ShiftLimbsRight(a, a, 1);
  return a;
}

// Euclid's algorithm in its binary form. Throughout, uFactor b = a u and vFactor b = a v, and v is odd.
Coordinate BinaryField::Div(const Coordinate& a, const Coordinate& b) const {
  Coordinate u = b;
  Coordinate uFactor = a;
  Coordinate v = polynomial;
  Coordinate vFactor{};
  while (u != Coordinate{}) {
    if (u[0] & 1) {
      if (LimbsAreLess(u, v)) {
        std::swap(u, v);
        std::swap(uFactor, vFactor);
      }
      u = Add(u, v);
      uFactor = Add(uFactor, vFactor);
    }
    ShiftLimbsRight(u, u, 1);
    uFactor = Halve(uFactor);
  }
  return vFactor;
}

Coordinate BinaryField::SquareRoot(Coordinate a) const {
  for (size_t i = 1; i < degree; ++i) a = Square(a);
  return a;
}

// The method of ANSI X9.62, which needs a tau of trace 1. Some power of x is one; for odd m already the first, and
// then z is the half-trace.
std::optional<Coordinate> BinaryField::SolveQuadratic(const Coordinate& beta) const {
  for (Coordinate tau{1}; Contains(tau); ShiftLimbsLeft(tau, tau, 1)) {
    Coordinate z{};
    Coordinate trace = beta;
    for (size_t i = 1; i < degree; ++i) {
      trace = Square(trace);
      z = Add(Square(z), Mul(trace, tau));
      trace = Add(trace, beta);
    }
    if (trace != Coordinate{}) break;
    if (Add(Square(z), z) == beta) return z;
  }
  return std::nullopt;
}

}  // namespace tamble
