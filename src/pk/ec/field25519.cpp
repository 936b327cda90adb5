#include "pk/ec/field25519.h"

#include <algorithm>

#include "pk/ec/fixed_window.h"

namespace tamble {
namespace {

using Element = Field25519::Element;

constexpr size_t kLimbs = Field25519::kLimbs;
constexpr size_t kTop = kLimbs - 1;
constexpr Limb kOnes = 0xFFFFFFFF;
constexpr Limb kTopMask = 0x7FFFFFFF;
constexpr WideLimb kTwoTo255 = 19;
constexpr Element kPrime = {kOnes - 18, kOnes, kOnes, kOnes, kOnes, kOnes, kOnes, kTopMask};

// The sum of column(i) * 2^(32 i), each column below 2^40, as a number below 2 p. What the top column holds above
// bit 255 goes into the lowest column first, so one pass of carries is enough.
template <class Column>
Element Carry(Column column) {
  Element r;
  const WideLimb top = column(kTop);
  WideLimb carry = (top >> (kLimbBits - 1)) * kTwoTo255;
#pragma GCC unroll 8
  for (size_t i = 0; i < kTop; ++i) {
    carry += column(i);
    r[i] = static_cast<Limb>(carry);
    carry >>= kLimbBits;
  }
  r[kTop] = static_cast<Limb>(carry + (top & kTopMask));
  return r;
}

// The non-zero elements under multiplication, where a multiple is a power.
struct Units {
  using Point = Element;
  static Point Identity() { return Field25519::One(); }
  static Point Add(const Point& a, const Point& b) { return Field25519::Mul(a, b); }
  static Point Double(const Point& a) { return Field25519::Square(a); }
};

}  // namespace

ConstLimbs Field25519::Modulus() { return kPrime; }

Element Field25519::Enter(ConstLimbs number) {
  Element r{};
  std::copy_n(number.begin(), std::min(number.size(), kLimbs), r.begin());
  return r;
}

Element Field25519::Leave(const Element& a) {
  Element r = Carry([&](size_t i) { return WideLimb{a[i]}; });
  SubLimbsIf(~LimbsAreLess(r, kPrime), r, kPrime);
  return r;
}

Limb Field25519::IsZero(const Element& a) { return LimbsAreZero(Leave(a)); }

Element Field25519::Add(const Element& a, const Element& b) {
  return Carry([&](size_t i) { return WideLimb{a[i]} + b[i]; });
}

// Adding 4 p keeps every column positive.
Element Field25519::Sub(const Element& a, const Element& b) {
  return Carry([&](size_t i) { return WideLimb{4} * kPrime[i] + a[i] - b[i]; });
}

Element Field25519::Mul(const Element& a, const Element& b) {
  std::array<Limb, 2 * kLimbs> product{};
#pragma GCC unroll 8
  for (size_t i = 0; i < kLimbs; ++i) {
    WideLimb carry = 0;
#pragma GCC unroll 8
    for (size_t j = 0; j < kLimbs; ++j) {
      carry += WideLimb{a[i]} * b[j] + product[i + j];
      product[i + j] = static_cast<Limb>(carry);
      carry >>= kLimbBits;
    }
    product[i + kLimbs] = static_cast<Limb>(carry);
  }
  return Carry([&](size_t i) { return product[i] + 2 * kTwoTo255 * product[i + kLimbs]; });
}

Element Field25519::Square(const Element& a) { return Mul(a, a); }

Element Field25519::Pow(const Element& a, ConstLimbs exponent) { return ScalarMul(Units{}, a, exponent); }

Element Field25519::Invert(const Element& a) {
  Element exponent = kPrime;
  exponent[0] -= 2;
  return Pow(a, exponent);
}

}  // namespace tamble
