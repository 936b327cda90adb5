/*
 * Adapts `montgomery`, which writes into limbs that its caller provides, to elements returned by
 * value. Each result starts as all zeros, so the limbs outside Used(r) stay zero and whole
 * elements can be copied.
 */
#include "pk/ec/prime_field.h"

#include <algorithm>

namespace tamble {

Coordinate PrimeField::One() const {
  Element r{};
  std::ranges::copy(montgomery.One(), r.begin());
  return r;
}

Coordinate PrimeField::Enter(ConstLimbs number) const {
  Element r{};
  montgomery.Enter(Used(r), number);
  return r;
}

// Parity and range have meaning only for the plain number returned here, not for an element.
Coordinate PrimeField::Leave(const Element& a) const {
  Element r{};
  montgomery.Leave(Used(r), Used(a));
  return r;
}

Coordinate PrimeField::Add(const Element& a, const Element& b) const {
  Element r{};
  montgomery.Add(Used(r), Used(a), Used(b));
  return r;
}

Coordinate PrimeField::Sub(const Element& a, const Element& b) const {
  Element r{};
  montgomery.Sub(Used(r), Used(a), Used(b));
  return r;
}

Coordinate PrimeField::Mul(const Element& a, const Element& b) const {
  Element r{};
  montgomery.Mul(Used(r), Used(a), Used(b));
  return r;
}

Coordinate PrimeField::Square(const Element& a) const {
  Element r{};
  montgomery.Square(Used(r), Used(a));
  return r;
}

Coordinate PrimeField::Pow(const Element& a, ConstLimbs exponent) const {
  Element r{};
  montgomery.Pow(Used(r), Used(a), exponent);
  return r;
}

// JacobianGroup::ToAffine tests for zero before it asks for an inverse.
Coordinate PrimeField::Invert(const Element& a) const {
  Element r{};
  montgomery.InvertModPrime(Used(r), Used(a));
  return r;
}

}  // namespace tamble
