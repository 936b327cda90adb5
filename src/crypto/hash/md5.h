/*
 * Gives MerkleDamgard the four-word state, little-endian byte order and compression function that
 * it needs to form MD5.
 */
#pragma once

#include "crypto/hash/merkle_damgard.h"

namespace tamble {

struct Md5Core {
  using State = std::array<uint32_t, 4>;
  static constexpr State kInitialState = kFourWordStart;
  static constexpr std::endian kByteOrder = std::endian::little;
  static void Compress(State& state, const uint8_t* block);
};

/// MD5 (RFC 1321).
using Md5 = MerkleDamgard<Md5Core>;

}  // namespace tamble
