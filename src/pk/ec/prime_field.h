#pragma once

#include "framework/bytes.h"
#include "pk/ec/ec_point.h"
#include "pk/montgomery.h"

namespace tamble {

/// The field of any known curve's prime, in constant time. The formulas over it are templates that take SpecialField
/// too.
class PrimeField {
 public:
  /// In Montgomery form. The limbs beyond those of p are zero.
  using Element = Coordinate;

  explicit PrimeField(ByteView prime) { montgomery.Init(prime).Ignore(); }

  ConstLimbs Modulus() const { return montgomery.Modulus(); }
  Element One() const;
  /// The element for a number of any length, and the number below p for an element.
  Element Enter(ConstLimbs number) const;
  Element Leave(const Element& a) const;

  /// A mask.
  Limb IsZero(const Element& a) const { return LimbsAreZero(Used(a)); }
  Element Add(const Element& a, const Element& b) const;
  Element Sub(const Element& a, const Element& b) const;
  Element Mul(const Element& a, const Element& b) const;
  Element Square(const Element& a) const;
  Element Pow(const Element& a, ConstLimbs exponent) const;
  /// Zero gives zero.
  Element Invert(const Element& a) const;

 private:
  Limbs Used(Element& a) const { return Limbs(a).first(montgomery.Size()); }
  ConstLimbs Used(const Element& a) const { return ConstLimbs(a).first(montgomery.Size()); }

  Montgomery montgomery;
};

}  // namespace tamble
