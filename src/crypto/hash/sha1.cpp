/*
 * Mixes one 64-byte block into the five-word state in 80 steps, extending the message schedule in
 * place as it goes.
 */
#include "crypto/hash/sha1.h"

namespace tamble {

void Sha1Core::Compress(State& state, const uint8_t* block) {
  uint32_t w[16];  // The last 16 words of the message schedule.
  for (size_t i = 0; i < 16; ++i) w[i] = LoadBE32(block + 4 * i);

  auto [a, b, c, d, e] = state;
#pragma GCC unroll 80
  for (size_t t = 0; t < 80; ++t) {
    // Slot t % 16 still holds the word from 16 steps back. At t = 16, w[0] becomes the rotated XOR
    // of w[13], w[8], w[2] and w[0].
    if (t >= 16) w[t % 16] = std::rotl(w[(t - 3) % 16] ^ w[(t - 8) % 16] ^ w[(t - 14) % 16] ^ w[t % 16], 1);
    uint32_t sum = e + w[t % 16];
    switch (t / 20) {
      case 0: sum += kRootOf2 + Choose(b, c, d); break;
      case 1: sum += kRootOf3 + (b ^ c ^ d); break;
      case 2: sum += kRootOf5 + Majority(b, c, d); break;
      default: sum += kRootOf10 + (b ^ c ^ d); break;
    }
    e = d;
    d = c;
    c = std::rotl(b, 30);
    b = a;
    a = sum + std::rotl(a, 5);
  }
  state = {state[0] + a, state[1] + b, state[2] + c, state[3] + d, state[4] + e};
}

}  // namespace tamble
