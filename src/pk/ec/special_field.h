#pragma once

#include <array>

#include "pk/limbs.h"

namespace tamble {

/// The operations of PrimeField, about three times as fast, for the two fields that nearly every handshake uses. Their
/// primes lie so close to a power of two that a product is reduced by additions.
template <class Prime>
class SpecialField {
 public:
  /// Any 256-bit number: only Leave reduces fully.
  using Element = std::array<Limb, LimbsForBits(256)>;

  static ConstLimbs Modulus();
  static Element One() { return {1}; }
  /// The number must be below 2^256.
  static Element Enter(ConstLimbs number);
  static Element Leave(const Element& a);

  static Limb IsZero(const Element& a);
  static Element Add(const Element& a, const Element& b);
  static Element Sub(const Element& a, const Element& b);
  static Element Mul(const Element& a, const Element& b);
  static Element Square(const Element& a) { return Mul(a, a); }
  static Element Pow(const Element& a, ConstLimbs exponent);
  static Element Invert(const Element& a);
};

struct Prime25519;
struct PrimeP256;
using Field25519 = SpecialField<Prime25519>;
using FieldP256 = SpecialField<PrimeP256>;

}  // namespace tamble
