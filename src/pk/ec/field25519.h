#pragma once

#include <array>

#include "pk/limbs.h"

namespace tamble {

/// The field of 2^255 - 19, in constant time. It has the operations of PrimeField and reduces by 2^255 = 19.
class Field25519 {
 public:
  static constexpr size_t kLimbs = 8;
  /// Any 256-bit number: only Leave reduces fully.
  using Element = std::array<Limb, kLimbs>;

  static ConstLimbs Modulus();
  static Element One() { return {1}; }
  /// The number must be below 2^256.
  static Element Enter(ConstLimbs number);
  static Element Leave(const Element& a);

  static Limb IsZero(const Element& a);
  static Element Add(const Element& a, const Element& b);
  static Element Sub(const Element& a, const Element& b);
  static Element Mul(const Element& a, const Element& b);
  static Element Square(const Element& a);
  static Element Pow(const Element& a, ConstLimbs exponent);
  static Element Invert(const Element& a);
};

}  // namespace tamble
