#pragma once

#include <cstdint>

namespace tamble {

/// The product of two elements of GF(2^8), reduced by `polynomial`, which includes its x^8 term.
constexpr uint8_t MultiplyGf256(unsigned a, unsigned b, unsigned polynomial) {
  unsigned product = 0;
  for (int bit = 0; bit < 8; ++bit) {
    product ^= a * ((b >> bit) & 1);
    a = (a << 1) ^ (polynomial * (a >> 7));
  }
  return static_cast<uint8_t>(product);
}

}  // namespace tamble
