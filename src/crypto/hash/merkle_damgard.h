#pragma once

#include <array>
#include <bit>

#include "crypto/block_buffer.h"
#include "framework/bytes.h"

namespace tamble {

/// The padding and chaining that MD4, MD5, RIPEMD-160, SHA-1 and SHA-2 share. `Core` gives the chaining `State`, its
/// `kInitialState`, the `kByteOrder` of its words and `Compress`, which takes in one block of 16 words.
template <typename Core>
class MerkleDamgard {
 public:
  using State = typename Core::State;
  using Word = typename State::value_type;
  static constexpr size_t kBlockLength = 16 * sizeof(Word);

  MerkleDamgard() = default;
  explicit MerkleDamgard(const State& initialState) : state(initialState) {}

  void Update(ByteView data) {
    length += data.size();
    buffer.Feed(data, [this](const uint8_t* block) { Core::Compress(state, block); });
  }

  /// Ends the message and fills `digest` with the leading bytes of the state.
  void Final(MutableByteView digest) {
    Pad();
    std::array<uint8_t, sizeof(State)> bytes;
    for (size_t i = 0; i < state.size(); ++i) Store(state[i], {&bytes[i * sizeof(Word)], sizeof(Word)});
    std::copy_n(bytes.begin(), digest.size(), digest.begin());
  }

 private:
  static void Store(uint64_t value, MutableByteView out) {
    if constexpr (Core::kByteOrder == std::endian::big) {
      StoreBE(value, out);
    } else {
      StoreLE(value, out);
    }
  }

  /// A one bit, zeros, and the length in bits as the last two words of a block.
  void Pad() {
    constexpr size_t kLeastPadding = 1 + 2 * sizeof(Word);
    std::array<uint8_t, 2 * kBlockLength> padding{0x80};
    size_t count = kBlockLength - buffer.Length();
    if (count < kLeastPadding) count += kBlockLength;
    Store(length * 8, {&padding[count - sizeof length], sizeof length});
    Update(ByteView(padding).first(count));
  }

  State state = Core::kInitialState;
  BlockBuffer<kBlockLength> buffer;
  uint64_t length = 0;
};

/// The bitwise functions that the rounds of these hashes are made of.
template <typename Word>
constexpr Word Choose(Word selector, Word ifSet, Word ifClear) {
  return ifClear ^ (selector & (ifSet ^ ifClear));
}

template <typename Word>
constexpr Word Majority(Word x, Word y, Word z) {
  return y ^ ((x ^ y) & (y ^ z));
}

/// The chaining value with which MD4 and MD5 start, and RIPEMD-160 and SHA-1 with one more word.
inline constexpr std::array<uint32_t, 4> kFourWordStart = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
inline constexpr std::array<uint32_t, 5> kFiveWordStart = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};

/// 2^30 times the square roots of 2, 3, 5, 7 and 10.
inline constexpr uint32_t kRootOf2 = 0x5a827999;
inline constexpr uint32_t kRootOf3 = 0x6ed9eba1;
inline constexpr uint32_t kRootOf5 = 0x8f1bbcdc;
inline constexpr uint32_t kRootOf7 = 0xa953fd4e;
inline constexpr uint32_t kRootOf10 = 0xca62c1d6;

}  // namespace tamble
