#include "pk/ec/special_field.h"

#include <algorithm>

#include "pk/ec/fixed_window.h"

namespace tamble {
namespace {

using Number = Field25519::Element;

constexpr size_t kLimbs = std::tuple_size_v<Number>;
constexpr size_t kTop = kLimbs - 1;
constexpr Limb kOnes = 0xFFFFFFFF;

// The sum of column[i] * 2^(32 i), whose carries are still to be made. No column exceeds 2^40.
using Columns = std::array<int64_t, kLimbs>;
using ProductColumns = std::array<int64_t, 2 * kLimbs>;

// Leaves 32 bits in every column but the top one.
[[gnu::always_inline]] inline void Carry(Columns& columns) {
#pragma GCC unroll 8
  for (size_t i = 0; i < kTop; ++i) {
    columns[i + 1] += columns[i] >> kLimbBits;
    columns[i] &= kOnes;
  }
}

// Removes and returns what the column holds from bit `bits` upward.
[[gnu::always_inline]] inline int64_t TakeExcess(int64_t& column, size_t bits) {
  const int64_t excess = column >> bits;
  column &= (int64_t{1} << bits) - 1;
  return excess;
}

}  // namespace

// A Prime has the limbs of p and two operations that keep a value modulo p. Fold takes product column kLimbs + i into
// lower ones; Settle carries, so that every column is a limb and their value is below 2 p.

// 2^255 = 19. No column is ever negative.
struct Prime25519 {
  static constexpr Number kValue = {kOnes - 18, kOnes, kOnes, kOnes, kOnes, kOnes, kOnes, kOnes >> 1};

  static void Fold(ProductColumns& columns, size_t i) { columns[i] += 2 * 19 * columns[kLimbs + i]; }

  [[gnu::always_inline]] static void Settle(Columns& columns) {
    columns[0] += 19 * TakeExcess(columns[kTop], kLimbBits - 1);
    Carry(columns);
  }
};

// 2^256 = 2^224 - 2^192 - 2^96 + 1
struct PrimeP256 {
  static constexpr Number kValue = {kOnes, kOnes, kOnes, 0, 0, 0, 1, kOnes};

  static void AddTwoTo256(std::span<int64_t, kLimbs> columns, int64_t count) {
    columns[7] += count;
    columns[6] -= count;
    columns[3] -= count;
    columns[0] += count;
  }

  static void Fold(ProductColumns& columns, size_t i) {
    AddTwoTo256(std::span(columns).subspan(i).first<kLimbs>(), columns[kLimbs + i]);
  }

  // The first round leaves the value within 2^232 of the range of 256 bits, and the second brings it inside.
  [[gnu::always_inline]] static void Settle(Columns& columns) {
#pragma GCC unroll 2
    for (int round = 0; round < 2; ++round) {
      AddTwoTo256(columns, TakeExcess(columns[kTop], kLimbBits));
      Carry(columns);
    }
  }
};

namespace {

template <class Prime, class Column>
Number Settled(Column column) {
  Columns columns;
#pragma GCC unroll 8
  for (size_t i = 0; i < kLimbs; ++i) columns[i] = column(i);
  Prime::Settle(columns);
  Number r;
#pragma GCC unroll 8
  for (size_t i = 0; i < kLimbs; ++i) r[i] = static_cast<Limb>(columns[i]);
  return r;
}

// The non-zero elements under multiplication, where a multiple is a power.
template <class Field>
struct Units {
  using Point = Number;
  static Point Identity() { return Field::One(); }
  static Point Add(const Point& a, const Point& b) { return Field::Mul(a, b); }
  static Point Double(const Point& a) { return Field::Square(a); }
};

}  // namespace

template <class Prime>
ConstLimbs SpecialField<Prime>::Modulus() {
  return Prime::kValue;
}

template <class Prime>
Number SpecialField<Prime>::Enter(ConstLimbs number) {
  Number r{};
  std::copy_n(number.begin(), std::min(number.size(), kLimbs), r.begin());
  return r;
}

template <class Prime>
Number SpecialField<Prime>::Leave(const Number& a) {
  Number r = Add(a, {});
  SubLimbsIf(~LimbsAreLess(r, Prime::kValue), r, Prime::kValue);
  return r;
}

template <class Prime>
Limb SpecialField<Prime>::IsZero(const Number& a) {
  return LimbsAreZero(Leave(a));
}

template <class Prime>
Number SpecialField<Prime>::Add(const Number& a, const Number& b) {
  return Settled<Prime>([&](size_t i) { return int64_t{a[i]} + b[i]; });
}

// Adding 4 p keeps the value positive.
template <class Prime>
Number SpecialField<Prime>::Sub(const Number& a, const Number& b) {
  return Settled<Prime>([&](size_t i) { return int64_t{4} * Prime::kValue[i] + a[i] - b[i]; });
}

template <class Prime>
Number SpecialField<Prime>::Mul(const Number& a, const Number& b) {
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

  ProductColumns columns;
#pragma GCC unroll 16
  for (size_t i = 0; i < columns.size(); ++i) columns[i] = product[i];
#pragma GCC unroll 8
  for (size_t i = 0; i < kLimbs; ++i) Prime::Fold(columns, kTop - i);
  return Settled<Prime>([&](size_t i) { return columns[i]; });
}

template <class Prime>
Number SpecialField<Prime>::Pow(const Number& a, ConstLimbs exponent) {
  return ScalarMul(Units<SpecialField>{}, a, exponent);
}

template <class Prime>
Number SpecialField<Prime>::Invert(const Number& a) {
  Number exponent = Prime::kValue;
  exponent[0] -= 2;
  return Pow(a, exponent);
}

template class SpecialField<Prime25519>;
template class SpecialField<PrimeP256>;

}  // namespace tamble
