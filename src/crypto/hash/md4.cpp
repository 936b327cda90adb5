/*
 * Mixes one 64-byte block into the four-word state in 48 steps, three rounds of 16 that differ in
 * function, word order, constant and rotations.
 */
#include "crypto/hash/md4.h"

namespace tamble {

void Md4Core::Compress(State& state, const uint8_t* block) {
  static constexpr uint8_t kRotations[3][4] = {{3, 7, 11, 19}, {3, 5, 9, 13}, {3, 9, 11, 15}};
  static constexpr uint8_t kThirdRoundOrder[4] = {0, 2, 1, 3};
  const auto word = [block](size_t index) { return LoadLE32(block + 4 * index); };

  auto [a, b, c, d] = state;
#pragma GCC unroll 48
  for (size_t step = 0; step < 48; ++step) {
    const size_t row = step % 16 / 4;
    const size_t column = step % 4;
    uint32_t sum = a;
    switch (step / 16) {
      case 0: sum += Choose(b, c, d) + word(step); break;
      // Reads the block as a 4 by 4 table by columns: steps 16, 17 and 18 take words 0, 4 and 8.
      case 1: sum += Majority(b, c, d) + word(4 * column + row) + kRootOf2; break;
      default: sum += (b ^ c ^ d) + word(4 * kThirdRoundOrder[column] + kThirdRoundOrder[row]) + kRootOf3; break;
    }
    a = d;
    d = c;
    c = b;
    b = std::rotl(sum, kRotations[step / 16][column]);
  }
  state = {state[0] + a, state[1] + b, state[2] + c, state[3] + d};
}

}  // namespace tamble
