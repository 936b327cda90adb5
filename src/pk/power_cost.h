#pragma once

// How much work a power with a public key may take. A peer chooses the modulus and the exponent of its key before it
// has proved anything, so this is asked before such a key is used.

#include "pk/number_bytes.h"

namespace tamble {

/// A power by squaring and multiplying takes one product of the modulus's length for each bit of the exponent, and a
/// schoolbook product costs that length squared: so the work grows as the modulus's length squared times the
/// exponent's. One power with 16384 bits in both takes tens of seconds, and a chain may ask for up to 100 signature
/// checks. This much, in bytes cubed, allows an exponent as long as a modulus of 2048 bits, and 65537 under one of
/// kMaxModulusBits.
inline constexpr uint64_t kMostPowerWork = uint64_t{256} * 256 * 256;

/// Whether a power modulo `modulus` (an RSA n, a DSA p) with an exponent of the length of `exponent` (an RSA e, a DSA
/// q) fits kMostPowerWork. Leading zeros count for nothing; without a modulus there is nothing to pay.
constexpr bool IsAffordablePower(ByteView modulus, ByteView exponent) {
  const uint64_t size = SignificantBytes(modulus).size();
  return size == 0 || SignificantBytes(exponent).size() <= kMostPowerWork / (size * size);
}

}  // namespace tamble
