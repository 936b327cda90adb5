/*
 * Gives MerkleDamgard the five-word state, little-endian byte order and compression function that
 * it needs to form RIPEMD-160 with its 20-byte digest.
 */
#pragma once

#include "crypto/hash/merkle_damgard.h"

namespace tamble {

struct Ripemd160Core {
  using State = std::array<uint32_t, 5>;
  static constexpr State kInitialState = kFiveWordStart;
  static constexpr std::endian kByteOrder = std::endian::little;
  static void Compress(State& state, const uint8_t* block);
};

/// RIPEMD-160 (Dobbertin, Bosselaers and Preneel, 1996).
using Ripemd160 = MerkleDamgard<Ripemd160Core>;

}  // namespace tamble
