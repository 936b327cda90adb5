#pragma once

#include <array>
#include <bit>

#include "framework/bytes.h"

namespace tamble {

/// BLAKE2b without a key (RFC 7693), for one message.
class Blake2b {
 public:
  static constexpr size_t kLongestDigest = 64;

  explicit Blake2b(size_t digestLength = kLongestDigest);

  void Update(ByteView data);
  /// `digest` has the length that the constructor was given.
  void Final(MutableByteView digest);

 private:
  void Compress(bool last);

  std::array<uint64_t, 8> state;
  std::array<uint8_t, 128> block{};
  size_t buffered = 0;
  uint64_t length = 0;
};

/// One round of BLAKE2b, over the columns and then the diagonals of `v`. Argon2 runs it with an addition of its own.
/// `add(x, y, step)` is told which of the round's 32 additions it makes.
template <class Add>
[[gnu::always_inline]] inline void Blake2bRound(std::array<uint64_t, 16>& v, Add add) {
  constexpr int kRotations[4] = {32, 24, 16, 63};
#pragma GCC unroll 32
  for (size_t step = 0; step < 32; ++step) {
    const size_t column = step / 4;
    const size_t slant = step / 16;
    const auto word = [&](size_t row) -> uint64_t& { return v[4 * row + (column + slant * row) % 4]; };
    uint64_t& sum = word(step % 2 == 0 ? 0 : 2);
    uint64_t& rotated = word(step % 2 == 0 ? 3 : 1);
    sum = add(sum, word(step % 2 == 0 ? 1 : 3), step);
    rotated = std::rotr(rotated ^ sum, kRotations[step % 4]);
  }
}

}  // namespace tamble
