/*
 * Gives MerkleDamgard the five-word state, big-endian byte order and compression function that it
 * needs to form SHA-1.
 */
#pragma once

#include "crypto/hash/merkle_damgard.h"

namespace tamble {

struct Sha1Core {
  using State = std::array<uint32_t, 5>;
  static constexpr State kInitialState = kFiveWordStart;
  static constexpr std::endian kByteOrder = std::endian::big;
  static void Compress(State& state, const uint8_t* block);
};

/// SHA-1 (FIPS 180-4).
using Sha1 = MerkleDamgard<Sha1Core>;

}  // namespace tamble
