/*
 * Gives MerkleDamgard the four-word state, little-endian byte order and compression function that
 * it needs to form MD4.
 */
#pragma once

#include "crypto/hash/merkle_damgard.h"

namespace tamble {

struct Md4Core {
  using State = std::array<uint32_t, 4>;
  static constexpr State kInitialState = kFourWordStart;
  static constexpr std::endian kByteOrder = std::endian::little;
  static void Compress(State& state, const uint8_t* block);
};

/// MD4 (RFC 1320).
using Md4 = MerkleDamgard<Md4Core>;

}  // namespace tamble
