/*
 * Affine point arithmetic in characteristic two, on top of a BinaryField that each exported
 * function builds from the curve's p. In sums and multiples an empty optional is the point at
 * infinity. Ec2mMul doubles and adds through Ec2mAddAffine.
 */
#include "pk/ec/binary_curve.h"

#include "pk/ec/binary_field.h"

namespace tamble {
namespace {

template <class... Rest>
Coordinate Sum(Coordinate first, const Rest&... rest) {
  ((first = BinaryField::Add(first, rest)), ...);
  return first;
}

// P + Q, also when they are equal or opposite (SEC 1, 2.2.2).
std::optional<EcPoint> Ec2mAddAffine(const BinaryField& f, const Coordinate& a, const EcPoint& p, const EcPoint& q) {
  // The opposite of (x, y) is (x, x + y). This also catches doubling a point with x = 0, so the
  // slope below never divides by zero.
  if (p.x == q.x && Sum(p.x, p.y) == q.y) return std::nullopt;
  const Coordinate slope = p.x == q.x ? Sum(p.x, f.Div(p.y, p.x)) : f.Div(Sum(p.y, q.y), Sum(p.x, q.x));
  // When doubling, p.x and q.x cancel out.
  const Coordinate x = Sum(f.Square(slope), slope, p.x, q.x, a);
  return EcPoint{x, Sum(f.Mul(slope, Sum(p.x, x)), x, p.y)};
}

// x^3 + a x^2 + b
Coordinate RightSide(const BinaryField& f, const EcCurve& curve, const Coordinate& x) {
  return Sum(f.Mul(f.Square(x), Sum(x, CurveConstant(curve.a))), CurveConstant(curve.b));
}

}  // namespace

bool Ec2mIsOnCurve(const EcCurve& curve, const EcPoint& point) {
  const BinaryField f(curve.p);
  return f.Contains(point.x) && f.Contains(point.y) &&
         f.Mul(point.y, Sum(point.y, point.x)) == RightSide(f, curve, point.x);
}

std::optional<EcPoint> Ec2mMul(const EcCurve& curve, const EcPoint& p, ConstLimbs k) {
  const BinaryField f(curve.p);
  const Coordinate a = CurveConstant(curve.a);
  std::optional<EcPoint> sum;
  // From the highest bit down: k = 5 gives P, 2P, 4P, 5P. A k of zero leaves the sum empty.
  for (size_t bit = LimbBitLength(k); bit-- > 0;) {
    if (sum) sum = Ec2mAddAffine(f, a, *sum, *sum);
    if (LimbBits(k, bit, 1)) sum = sum ? Ec2mAddAffine(f, a, *sum, p) : p;
  }
  return sum;
}

bool Ec2mCompressBit(const EcCurve& curve, const EcPoint& point) {
  return (BinaryField(curve.p).Div(point.y, point.x)[0] & 1) != 0;
}

// SEC 1, 2.3.4: z = y / x solves z^2 + z = (x^3 + a x^2 + b) / x^2.
std::optional<EcPoint> Ec2mDecompress(const EcCurve& curve, const Coordinate& x, bool bit) {
  const BinaryField f(curve.p);
  if (!f.Contains(x)) return std::nullopt;
  // Only one point has x = 0, so the bit is not looked at.
  if (x == Coordinate{}) return EcPoint{x, f.SquareRoot(CurveConstant(curve.b))};
  auto z = f.SolveQuadratic(f.Div(RightSide(f, curve, x), f.Square(x)));
  if (!z) return std::nullopt;
  (*z)[0] = ((*z)[0] & ~Limb{1}) | Limb{bit};
  return EcPoint{x, f.Mul(x, *z)};
}

}  // namespace tamble
