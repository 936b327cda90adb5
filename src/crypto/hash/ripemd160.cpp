/*
 * Runs each 64-byte block through two separate lines of 80 steps, both from the same chaining
 * value, then adds their results crosswise into the state. The lines share the step code and
 * rotations but differ in word order, functions and constants.
 */
#include "crypto/hash/ripemd160.h"

namespace tamble {
namespace {

constexpr size_t kRounds = 5;
constexpr size_t kSteps = 16 * kRounds;

// From round to round the order of the message words goes through this permutation.
constexpr uint8_t kRho[16] = {7, 4, 13, 1, 10, 6, 15, 3, 12, 0, 9, 5, 2, 14, 11, 8};

// By round and message word, the same for both lines.
constexpr uint8_t kRotations[kRounds][16] = {
    {11, 14, 15, 12, 5, 8, 7, 9, 11, 13, 14, 15, 6, 7, 9, 8}, {12, 13, 11, 15, 6, 9, 9, 7, 12, 15, 11, 13, 7, 8, 7, 7},
    {13, 15, 14, 11, 7, 7, 6, 8, 13, 14, 13, 12, 5, 5, 6, 9}, {14, 11, 12, 14, 8, 6, 5, 5, 15, 12, 15, 14, 9, 9, 8, 6},
    {15, 12, 13, 13, 9, 5, 8, 6, 14, 11, 12, 11, 8, 6, 5, 5},
};

// One of the two lines that run side by side.
struct Line {
  std::array<uint8_t, kSteps> wordOrder;
  // For each round, the number of the function that Mix applies; the right line goes through them
  // backwards.
  std::array<uint8_t, kRounds> functions;
  std::array<uint32_t, kRounds> constants;
};

constexpr std::array<uint8_t, kSteps> WordOrder(size_t first, size_t stride) {
  std::array<uint8_t, kSteps> order{};
  // The first 16 entries step through the words, and each later round maps the one before through
  // kRho. The right line starts 5, 14, 7, so its second round starts with kRho[5] = 6 and kRho[14]
  // = 11.
  for (size_t i = 0; i < kSteps; ++i) order[i] = i < 16 ? (first + stride * i) % 16 : kRho[order[i - 16]];
  return order;
}

constexpr Line kLeft = {WordOrder(0, 1), {0, 1, 2, 3, 4}, {0, kRootOf2, kRootOf3, kRootOf5, kRootOf7}};
constexpr Line kRight = {WordOrder(5, 9), {4, 3, 2, 1, 0}, {0x50a28be6, 0x5c4dd124, 0x6d703ef3, 0x7a6d76e9, 0}};

constexpr uint32_t Mix(size_t function, uint32_t x, uint32_t y, uint32_t z) {
  switch (function) {
    case 0: return x ^ y ^ z;
    case 1: return Choose(x, y, z);
    case 2: return (x | ~y) ^ z;
    case 3: return Choose(z, x, y);
    default: return x ^ (y | ~z);
  }
}

template <const Line& kLine>
Ripemd160Core::State Run(Ripemd160Core::State state, const uint8_t* block) {
  auto [a, b, c, d, e] = state;
#pragma GCC unroll 80
  for (size_t step = 0; step < kSteps; ++step) {
    const size_t round = step / 16;
    const size_t word = kLine.wordOrder[step];
    // The rotation below is looked up by message word, not by step, because kRotations is laid out
    // that way.
    const uint32_t sum = a + Mix(kLine.functions[round], b, c, d) + LoadLE32(block + 4 * word) + kLine.constants[round];
    a = e;
    e = d;
    d = std::rotl(c, 10);
    c = b;
    // `a` already holds the old `e` here, which is the value to add.
    b = std::rotl(sum, kRotations[round][word]) + a;
  }
  return {a, b, c, d, e};
}

}  // namespace

void Ripemd160Core::Compress(State& state, const uint8_t* block) {
  const State before = state;
  const State left = Run<kLeft>(before, block);
  const State right = Run<kRight>(before, block);
  // Each sum takes words from three different positions: state[0] is before[1] + left[2] +
  // right[3]. The last one needs before[0], which state[0] has by then lost.
  for (size_t i = 0; i < 5; ++i) state[i] = before[(i + 1) % 5] + left[(i + 2) % 5] + right[(i + 3) % 5];
}

}  // namespace tamble
