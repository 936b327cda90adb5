#pragma once

#include <optional>

#include "pk/ec/ec_point.h"
#include "pk/ec/field_algorithms.h"
#include "pk/ec/little_endian.h"

namespace tamble {

/// The points of a x^2 + y^2 = 1 + d x^2 y^2, where a is 1 or, when the curve is twisted, -1. The formulas hold for all
/// points alike, so they take no branches. `Curve` gives the field and the constants.
template <class Curve>
class EdwardsGroup {
 public:
  using Field = decltype(Curve::MakeField());
  using Element = ElementOf<Field>;
  using Encoding = std::array<uint8_t, Curve::kKeySize>;
  /// Extended coordinates: (X / Z, Y / Z), with T = X Y / Z.
  struct Point {
    Element x, y, z, t;
  };

  Point Identity() const { return {{}, f.One(), f.One(), {}}; }
  Point Base() const { return FromAffine(Constant(Curve::kBaseX), Constant(Curve::kBaseY)); }
  Point Opposite(const Point& p) const { return {Negate(f, p.x), p.y, p.z, Negate(f, p.t)}; }

  Point Add(const Point& p, const Point& q) const {
    const Element xx = f.Mul(p.x, q.x);
    const Element yy = f.Mul(p.y, q.y);
    const Element zz = f.Mul(p.z, q.z);
    const Element dtt = f.Mul(d, f.Mul(p.t, q.t));
    const Element cross = f.Sub(f.Mul(f.Add(p.x, p.y), f.Add(q.x, q.y)), f.Add(xx, yy));
    return FromFractions(cross, f.Add(zz, dtt), f.Sub(yy, TimesA(xx)), f.Sub(zz, dtt));
  }

  Point Double(const Point& p) const {
    const Element axx = TimesA(f.Square(p.x));
    const Element yy = f.Square(p.y);
    const Element sum = f.Add(axx, yy);
    return FromFractions(Twice(f, f.Mul(p.x, p.y)), sum, f.Sub(yy, axx), f.Sub(Twice(f, f.Square(p.z)), sum));
  }

  /// y, with the lowest bit of x as the very last bit (RFC 8032, 5.1.2 and 5.2.2).
  Encoding Encode(const Point& p) const {
    const Element inverse = f.Invert(p.z);
    Encoding encoded;
    StoreLittleEndian(f.Leave(f.Mul(p.y, inverse)), encoded);
    encoded.back() |= (f.Leave(f.Mul(p.x, inverse))[0] & 1) << kSignShift;
    return encoded;
  }

  /// Deliberately passes over the sign of x = 0 and over the bits between y and the sign.
  std::optional<Point> Decode(ByteView encoded) const {
    Element number;
    LoadLittleEndian(number, encoded, Curve::kFieldBits);
    if (Curve::kNeedsReducedY && !IsReduced(f, number)) return std::nullopt;
    const Element y = f.Enter(number);
    const Element yy = f.Square(y);
    const Element xx = f.Mul(f.Sub(yy, f.One()), f.Invert(f.Sub(f.Mul(d, yy), TimesA(f.One()))));
    const auto x = SquareRootWithParity(f, xx, (encoded.back() >> kSignShift) != 0);
    if (!x) return std::nullopt;
    return FromAffine(*x, y);
  }

 private:
  static constexpr int kSignShift = 7;

  Element Constant(ByteView bigEndian) const { return f.Enter(CurveConstant(bigEndian)); }
  Element TimesA(const Element& value) const { return Curve::kTwisted ? Negate(f, value) : value; }
  Point FromAffine(const Element& x, const Element& y) const { return {x, y, f.One(), f.Mul(x, y)}; }

  /// The point (x / xBelow, y / yBelow).
  Point FromFractions(const Element& x, const Element& xBelow, const Element& y, const Element& yBelow) const {
    return {f.Mul(x, yBelow), f.Mul(y, xBelow), f.Mul(xBelow, yBelow), f.Mul(x, y)};
  }

  Field f = Curve::MakeField();
  Element d = Constant(Curve::kD);
};

}  // namespace tamble
