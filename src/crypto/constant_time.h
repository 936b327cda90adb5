#pragma once

// Comparing and selecting without a branch or a memory access that depends on the values. A mask is a word with all
// bits set, for true, or none.

#include <concepts>

#include "framework/bytes.h"

namespace tamble::ct {

/// Hides a value from the optimiser, which could otherwise turn arithmetic on a mask back into a branch.
template <std::unsigned_integral Word>
inline Word Opaque(Word value) {
  asm("" : "+r"(value));
  return value;
}

/// The mask of a `bit` that is 0 or 1.
inline uint32_t MaskFromBit(uint32_t bit) { return 0 - Opaque(bit); }

inline uint32_t IsZero(uint32_t x) { return MaskFromBit((~x & (x - 1)) >> 31); }
inline uint32_t IsEqual(uint32_t a, uint32_t b) { return IsZero(a ^ b); }
inline uint32_t IsLess(uint32_t a, uint32_t b) { return MaskFromBit((a ^ ((a ^ b) | ((a - b) ^ b))) >> 31); }
inline uint32_t IsLessOrEqual(uint32_t a, uint32_t b) { return ~IsLess(b, a); }

inline uint32_t Select(uint32_t mask, uint32_t ifSet, uint32_t ifClear) { return ifClear ^ (mask & (ifSet ^ ifClear)); }

/// Overwrites `target` with as many bytes of `source` if the mask is set.
inline void CopyIf(uint32_t mask, MutableByteView target, ByteView source) {
  for (size_t i = 0; i < target.size(); ++i) target[i] = static_cast<uint8_t>(Select(mask, source[i], target[i]));
}

/// Whether every byte is zero, as a mask.
inline uint32_t IsAllZero(ByteView bytes) {
  uint32_t bits = 0;
  for (const uint8_t byte : bytes) bits = Opaque(bits | byte);
  return IsZero(bits);
}

/// Whether lengths and bytes are equal, as a mask. The lengths are not kept secret.
inline uint32_t IsEqual(ByteView a, ByteView b) {
  if (a.size() != b.size()) return 0;
  uint32_t difference = 0;
  for (size_t i = 0; i < a.size(); ++i) difference = Opaque(difference | (a[i] ^ b[i]));
  return IsZero(difference);
}

}  // namespace tamble::ct

namespace tamble {

/// The comparison for every MAC and tag: its time depends on the lengths alone.
inline bool ConstantTimeEquals(ByteView a, ByteView b) { return ct::IsEqual(a, b) != 0; }

}  // namespace tamble
