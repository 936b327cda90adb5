/*
 * Implements the compression of SHA-256 and SHA-512 as one template, in which the word size picks
 * the round count, shift distances and constants. It also derives the starting state of the
 * truncated SHA-512 forms by running SHA-512 itself over their name.
 */
#include "crypto/hash/sha2.h"

namespace tamble {
namespace {

// The number of rounds and the shift distances of the four sigma functions (FIPS 180-4, 4.1.2 and 4.1.3).
struct Shape {
  size_t rounds;
  // In the two schedule entries the third distance is a plain shift, not a rotation.
  std::array<int, 3> roundA, roundE, scheduleFar, scheduleNear;
};

constexpr Shape kShape256 = {64, {2, 13, 22}, {6, 11, 25}, {7, 18, 3}, {17, 19, 10}};
constexpr Shape kShape512 = {80, {28, 34, 39}, {14, 18, 41}, {1, 8, 7}, {19, 61, 6}};

// Nesting the rotations saves a copy of `x` for each of them.
template <typename Word>
constexpr Word RoundSigma(Word x, std::array<int, 3> by) {
  // For {2, 13, 22} the rotations are by 9, 11 and 2, so the three copies of `x` end up turned by
  // 22, 13 and 2.
  return std::rotr(std::rotr(std::rotr(x, by[2] - by[1]) ^ x, by[1] - by[0]) ^ x, by[0]);
}

template <typename Word>
constexpr Word ScheduleSigma(Word x, std::array<int, 3> by) {
  return std::rotr(std::rotr(x, by[1] - by[0]) ^ x, by[0]) ^ (x >> by[2]);
}

}  // namespace

template <typename Word>
void Sha2Core<Word>::Compress(State& state, const uint8_t* block) {
  constexpr Shape kShape = sizeof(Word) == 4 ? kShape256 : kShape512;
  Word w[16];  // The last 16 words of the message schedule.
  for (size_t i = 0; i < 16; ++i) w[i] = sizeof(Word) == 4 ? LoadBE32(block + 4 * i) : LoadBE64(block + 8 * i);

  auto [a, b, c, d, e, f, g, h] = state;
  for (size_t round = 0; round < kShape.rounds; round += 16) {
#pragma GCC unroll 16
    for (size_t i = 0; i < 16; ++i) {
      if (round > 0) {
        // w[i] still holds the word from 16 rounds back; the others are 15, 7 and 2 back. From i =
        // 2 on, the last of these was renewed in this same pass, so the order must be ascending.
        w[i] += ScheduleSigma(w[(i + 1) % 16], kShape.scheduleFar) + w[(i + 9) % 16] +
                ScheduleSigma(w[(i + 14) % 16], kShape.scheduleNear);
      }
      // The table has 64-bit entries, of which 32-bit words take the upper half.
      const auto constant = static_cast<Word>(kPrimeCubeRoots[round + i] >> (64 - 8 * sizeof(Word)));
      const Word t1 = h + constant + w[i] + Choose(e, f, g) + RoundSigma(e, kShape.roundE);
      const Word t2 = RoundSigma(a, kShape.roundA) + Majority(a, b, c);
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
  }
  const State result = {a, b, c, d, e, f, g, h};
  for (size_t i = 0; i < state.size(); ++i) state[i] += result[i];
}

// Compress is defined only in this file, so both word sizes are instantiated here for its other
// users.
template struct Sha2Core<uint32_t>;
template struct Sha2Core<uint64_t>;

Sha512::State TruncatedSha512InitialState(std::string_view name) {
  Sha512::State state = Sha2Core<uint64_t>::kInitialState;
  for (uint64_t& word : state) word ^= 0xa5a5a5a5a5a5a5a5;
  Sha512 hash(state);
  hash.Update(AsBytes(name));
  std::array<uint8_t, sizeof(state)> digest;
  hash.Final(digest);
  // Big-endian loads undo the byte order in which Final stored the words.
  for (size_t i = 0; i < state.size(); ++i) state[i] = LoadBE64(&digest[8 * i]);
  return state;
}

}  // namespace tamble
