#pragma once

// Limbs to and from the little-endian strings of RFC 7748 and RFC 8032.

#include <algorithm>

#include "framework/bytes.h"
#include "pk/limbs.h"

namespace tamble {

/// Loads the lowest `bits` bits, which both `bytes` and `r` must have.
inline void LoadLittleEndian(Limbs r, ByteView bytes, size_t bits) {
  std::ranges::fill(r, 0);
  for (size_t i = 0; i < bits; ++i) r[i / kLimbBits] |= (Limb{bytes[i / 8]} >> (i % 8) & 1) << (i % kLimbBits);
}

/// Fills all of `bytes`.
inline void StoreLittleEndian(ConstLimbs a, MutableByteView bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(LimbBits(a, 8 * i, 8));
}

}  // namespace tamble
