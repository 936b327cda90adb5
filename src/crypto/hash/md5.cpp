/*
 * Mixes one 64-byte block into the four-word state in 64 steps, each with its own constant from
 * kMd5Sines.
 */
#include "crypto/hash/md5.h"

#include "crypto/hash/md5_tables.h"

namespace tamble {

void Md5Core::Compress(State& state, const uint8_t* block) {
  static constexpr uint8_t kRotations[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
  // The wrap lets the rounds pass plain linear formulas: step 17 asks for 5 * 17 + 1 = 86, which
  // is word 6.
  const auto word = [block](size_t index) { return LoadLE32(block + 4 * (index % 16)); };

  auto [a, b, c, d] = state;
#pragma GCC unroll 64
  for (size_t step = 0; step < 64; ++step) {
    uint32_t sum = a + kMd5Sines[step];
    switch (step / 16) {
      case 0: sum += word(step) + Choose(b, c, d); break;
      case 1: sum += word(5 * step + 1) + Choose(d, b, c); break;
      case 2: sum += word(3 * step + 5) + (b ^ c ^ d); break;
      default: sum += word(7 * step) + (c ^ (b | ~d)); break;
    }
    a = d;
    d = c;
    c = b;
    // `b` still holds its old value here, which the step adds to the rotated sum.
    b += std::rotl(sum, kRotations[step / 16][step % 4]);
  }
  state = {state[0] + a, state[1] + b, state[2] + c, state[3] + d};
}

}  // namespace tamble
