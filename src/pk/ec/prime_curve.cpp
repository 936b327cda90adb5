/*
 * Does the arithmetic of prime curves in Jacobian coordinates, which put off the costly field
 * inversion until the end. The public functions go through WithGroup, which picks a field and
 * builds a group for that one call. The fixed-window code then drives Double and Add, and ToAffine
 * brings the result back to plain numbers.
 */
#include "pk/ec/prime_curve.h"

#include "pk/ec/curve_id.h"
#include "pk/ec/field_algorithms.h"
#include "pk/ec/fixed_window.h"
#include "pk/ec/prime_field.h"
#include "pk/ec/special_field.h"

namespace tamble {
namespace {

// The points of a curve in Jacobian coordinates: (X / Z^2, Y / Z^3), with Z = 0 at infinity.
template <class Field>
class JacobianGroup {
 public:
  using Element = ElementOf<Field>;
  struct Point {
    Element x, y, z;
  };

  explicit JacobianGroup(const EcCurve& curve, auto... fieldArguments)
      : f(fieldArguments...),
        curveA(f.Enter(CurveConstant(curve.a))),
        curveB(f.Enter(CurveConstant(curve.b))),
        aIsMinusThree(AreEqual(f, Negate(f, curveA), SmallElement(f, 3))) {}

  bool Contains(const EcPoint& p) const {
    // Without the range checks x + p could pass for x, as both name the same field element.
    return IsReduced(f, p.x) && IsReduced(f, p.y) && AreEqual(f, f.Square(f.Enter(p.y)), RightSide(f.Enter(p.x)));
  }

  std::optional<EcPoint> Decompress(const Coordinate& x, bool oddY) const {
    if (!IsReduced(f, x)) return std::nullopt;
    const auto y = SquareRootWithParity(f, RightSide(f.Enter(x)), oddY);
    if (!y) return std::nullopt;
    return EcPoint{x, ToCoordinate(*y)};
  }

  static Point Identity() { return {}; }

  Point FromAffine(const EcPoint& p) const { return {f.Enter(p.x), f.Enter(p.y), f.One()}; }

  std::optional<EcPoint> ToAffine(const Point& p) const {
    if (f.IsZero(p.z)) return std::nullopt;
    const Element inverse = f.Invert(p.z);
    const Element inverse2 = f.Square(inverse);
    return EcPoint{ToCoordinate(f.Mul(p.x, inverse2)), ToCoordinate(f.Mul(p.y, f.Mul(inverse2, inverse)))};
  }

  // Here s = 4 X Y^2, and the last term of y is 8 Y^4. The new Z is 2 Y Z, so infinity stays
  // infinity without a branch.
  Point Double(const Point& p) const {
    const Element slope = TangentNumerator(p);
    const Element twoY = Twice(f, p.y);
    const Element twoYY = f.Mul(twoY, p.y);
    const Element s = Twice(f, f.Mul(p.x, twoYY));
    const Element x = f.Sub(f.Square(slope), Twice(f, s));
    return {x, f.Sub(f.Mul(slope, f.Sub(s, x)), Twice(f, f.Square(twoYY))), f.Mul(twoY, p.z)};
  }

  // Over the common denominator, dx and dy are the differences of x and y. Opposite points have dx
  // = 0, which makes the new Z zero and so gives infinity without a special case.
  Point Add(const Point& p, const Point& q) const {
    const Element pzz = f.Square(p.z);
    const Element qzz = f.Square(q.z);
    const Element u = f.Mul(p.x, qzz);
    const Element s = f.Mul(p.y, f.Mul(q.z, qzz));
    const Element dx = f.Sub(f.Mul(q.x, pzz), u);
    const Element dy = f.Sub(f.Mul(q.y, f.Mul(p.z, pzz)), s);
    // Identity() is all zeros, so adding to it makes dx and dy zero too. Without these masks the
    // branch below would double infinity and lose q.
    const Limb pIsInfinite = f.IsZero(p.z);
    const Limb qIsInfinite = f.IsZero(q.z);

    // No secret reaches this branch: with a scalar below the order, a fixed window adds digit * P to 16 * prefix * P,
    // and the two differ unless both are at infinity.
    if (f.IsZero(dx) & f.IsZero(dy) & ~pIsInfinite & ~qIsInfinite) return Double(p);

    const Element dx2 = f.Square(dx);
    const Element dx3 = f.Mul(dx2, dx);
    const Element v = f.Mul(u, dx2);
    const Element x = f.Sub(f.Sub(f.Square(dy), dx3), Twice(f, v));
    Point sum{x, f.Sub(f.Mul(dy, f.Sub(v, x)), f.Mul(s, dx3)), f.Mul(f.Mul(p.z, q.z), dx)};
    // The formula fails when either Z is 0, so the other point replaces its result. If both are
    // infinite, the last copy leaves p, which is infinity.
    CopyIf(pIsInfinite, sum, q);
    CopyIf(qIsInfinite, sum, p);
    return sum;
  }

 private:
  static void CopyIf(Limb mask, Point& to, const Point& from) {
    CopyLimbsIf(mask, to.x, from.x);
    CopyLimbsIf(mask, to.y, from.y);
    CopyLimbsIf(mask, to.z, from.z);
  }

  Coordinate ToCoordinate(const Element& a) const {
    Coordinate coordinate{};
    std::ranges::copy(f.Leave(a), coordinate.begin());
    return coordinate;
  }

  // x^3 + a x + b
  Element RightSide(const Element& x) const { return f.Add(f.Mul(f.Add(f.Square(x), curveA), x), curveB); }

  Element Thrice(const Element& a) const { return f.Add(Twice(f, a), a); }

  // 3 X^2 + a Z^4
  Element TangentNumerator(const Point& p) const {
    const Element zz = f.Square(p.z);
    // With a = -3 the sum is 3 (X - Z^2)(X + Z^2), which takes fewer multiplications. The choice
    // depends on the curve alone.
    if (aIsMinusThree) return Thrice(f.Mul(f.Sub(p.x, zz), f.Add(p.x, zz)));
    return f.Add(Thrice(f.Square(p.x)), f.Mul(curveA, f.Square(zz)));
  }

  // Must stay the first member, since the initialisers of the others compute with it.
  Field f;
  Element curveA;
  Element curveB;
  bool aIsMinusThree;
};

// Runs `operation` on the curve's group over the fastest field that serves it.
template <class Operation>
auto WithGroup(const EcCurve& curve, Operation operation) {
  if (curve.id == CurveIdToDomainId(CurveId::kSecp256r1)) return operation(JacobianGroup<FieldP256>(curve));
  // Both calls must return one type for `auto` to be deduced, so operations hand back plain
  // coordinates or a bool, not field elements.
  return operation(JacobianGroup<PrimeField>(curve, curve.p));
}

}  // namespace

bool EcpIsOnCurve(const EcCurve& curve, const EcPoint& point) {
  return WithGroup(curve, [&](const auto& group) { return group.Contains(point); });
}

std::optional<EcPoint> EcpMul(const EcCurve& curve, const EcPoint& p, ConstLimbs k) {
  // A product at infinity, as for k = 0, comes out as nothing.
  return WithGroup(curve, [&](const auto& group) { return group.ToAffine(ScalarMul(group, group.FromAffine(p), k)); });
}

std::optional<EcPoint> EcpMulAddBase(const EcCurve& curve, ConstLimbs k, const EcPoint& q, ConstLimbs l) {
  return WithGroup(curve, [&](const auto& group) {
    // The digit loop takes its length from k, so the upper limbs of a longer l would be left out.
    return group.ToAffine(DoubleScalarMul(group, group.FromAffine(BasePoint(curve)), k, group.FromAffine(q), l));
  });
}

std::optional<EcPoint> EcpDecompress(const EcCurve& curve, const Coordinate& x, bool oddY) {
  return WithGroup(curve, [&](const auto& group) { return group.Decompress(x, oddY); });
}

}  // namespace tamble
