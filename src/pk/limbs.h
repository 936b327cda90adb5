#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "crypto/constant_time.h"
#include "framework/bytes.h"

// Unsigned arithmetic on runs of 32-bit limbs, least significant first.
//
// Unless a function says otherwise, its operands are equally long, its result may be one of its operands, and its
// running time depends on their lengths alone. A mask is a limb of all ones (true) or all zeros (false).

namespace tamble {

using Limb = uint32_t;
using WideLimb = uint64_t;
using Limbs = std::span<Limb>;
using ConstLimbs = std::span<const Limb>;

inline constexpr size_t kLimbBits = 32;
inline constexpr size_t kLimbBytes = 4;

constexpr size_t LimbsForBits(size_t bits) { return (bits + kLimbBits - 1) / kLimbBits; }
constexpr size_t LimbsForBytes(size_t bytes) { return (bytes + kLimbBytes - 1) / kLimbBytes; }

/// Loads a big-endian number of any length, zero-extended. False when its value does not fit.
[[nodiscard]] bool LoadLimbs(Limbs r, ByteView bigEndian);
/// Fills all of `bigEndian` with the number, zeros in front. False when the value does not fit.
[[nodiscard]] bool StoreLimbs(ConstLimbs a, MutableByteView bigEndian);

/// r = a + b and r = a - b; they return the carry or borrow, 0 or 1. `b` may be the shorter one.
Limb AddLimbs(Limbs r, ConstLimbs a, ConstLimbs b);
Limb SubLimbs(Limbs r, ConstLimbs a, ConstLimbs b);
/// r += b and r -= b where the mask is set; they return the carry or borrow.
Limb AddLimbsIf(Limb mask, Limbs r, ConstLimbs b);
Limb SubLimbsIf(Limb mask, Limbs r, ConstLimbs b);
/// r = a where the mask is set.
void CopyLimbsIf(Limb mask, Limbs r, ConstLimbs a);
/// r = entry `index` of a table of numbers as long as r. Every entry is read.
void LookUpLimbs(Limbs r, ConstLimbs table, Limb index);

/// Adds a * factor to as many limbs of r as `a` has, and returns the limb carried out. Exponentiation spends nearly all
/// its time in this loop.
inline Limb MulAddLimbs(Limbs r, ConstLimbs a, Limb factor) {
  Limb* sum = r.first(a.size()).data();
  const Limb* source = a.data();
  Limb carry = 0;
#pragma GCC unroll 4
  for (size_t i = 0; i < a.size(); ++i) {
    const WideLimb product = WideLimb{source[i]} * factor + sum[i] + carry;
    sum[i] = static_cast<Limb>(product);
    carry = static_cast<Limb>(product >> kLimbBits);
  }
  return carry;
}

/// r = a * b. `r` is as long as both factors together and overlaps neither.
void MulLimbs(Limbs r, ConstLimbs a, ConstLimbs b);
/// r = a * a, likewise.
void SquareLimbs(Limbs r, ConstLimbs a);

/// Shifts by fewer than 32 bits. The left shift returns the bits shifted out.
Limb ShiftLimbsLeft(Limbs r, ConstLimbs a, unsigned bits);
void ShiftLimbsRight(Limbs r, ConstLimbs a, unsigned bits);

/// Masks for a = 0, a = b and a < b.
inline Limb LimbIsZero(Limb a) { return ct::IsZero(a); }
Limb LimbsAreZero(ConstLimbs a);
Limb LimbsAreEqual(ConstLimbs a, ConstLimbs b);
Limb LimbsAreLess(ConstLimbs a, ConstLimbs b);

/// The `count` bits (at most 32) from bit `position` upward. Bits beyond the number are zero.
Limb LimbBits(ConstLimbs a, size_t position, unsigned count);

/// These two take a time that shows how long the value is.
ConstLimbs SignificantLimbs(ConstLimbs a);
size_t LimbBitLength(ConstLimbs a);

}  // namespace tamble
