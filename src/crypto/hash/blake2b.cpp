/*
 * Computes an unkeyed BLAKE2b digest. Update gathers bytes into a 128-byte block, Compress mixes
 * each full block into the state, and Final pads, compresses the last block and writes out the
 * state. Final changes the state, so it can run only once.
 */
#include "crypto/hash/blake2b.h"

#include "crypto/hash/sha2.h"

namespace tamble {
namespace {

constexpr auto kInitialState = Sha2Core<uint64_t>::kInitialState;
constexpr uint64_t kFanoutAndDepthOfOne = 0x01010000;
constexpr size_t kRounds = 12;

// The order of the message words in each round (RFC 7693, 2.7), one hexadecimal digit for each.
constexpr uint64_t kWordOrders[10] = {0x0123456789abcdef, 0xea489fd61c02b753, 0xb8c052fdae367194, 0x7931dcbe265a40f8,
                                      0x905724afe1bc683d, 0x2c6a0b834d75fe19, 0xc51fed4a0763928b, 0xdb7ec13950f4862a,
                                      0x6fe9b308c2d714a5, 0xa2847615fb9e3cd0};

}  // namespace

// The digest length enters the state, 64 giving 0x01010040, so a shorter digest is no prefix of a
// longer one.
Blake2b::Blake2b(size_t digestLength) : state(kInitialState) { state[0] ^= kFanoutAndDepthOfOne ^ digestLength; }

// A full block waits for more data, because the last one is compressed differently.
void Blake2b::Update(ByteView data) {
  for (const uint8_t byte : data) {
    // A message of exactly 128 bytes is thus compressed once, in Final.
    if (buffered == block.size()) Compress(false);
    block[buffered++] = byte;
  }
}

void Blake2b::Final(MutableByteView digest) {
  std::fill(block.begin() + buffered, block.end(), 0);
  Compress(true);
  for (size_t i = 0; i < digest.size(); ++i) digest[i] = static_cast<uint8_t>(state[i / 8] >> (i % 8 * 8));
}

void Blake2b::Compress(bool last) {
  // Counts message bytes only, without the zeros that Final adds.
  length += std::exchange(buffered, 0);
  std::array<uint64_t, 16> v;
  // The inner copy returns the position of v[8], where the outer one goes on.
  std::copy(kInitialState.begin(), kInitialState.end(), std::copy(state.begin(), state.end(), v.begin()));
  v[12] ^= length;
  if (last) v[14] = ~v[14];

  for (size_t round = 0; round < kRounds; ++round) {
    const uint64_t order = kWordOrders[round % std::size(kWordOrders)];
    Blake2bRound(v, [&](uint64_t x, uint64_t y, size_t step) {
      // Even steps take the next digit: step 6 shifts by 48, which in round 0 selects word 3.
      return x + y + (step % 2 == 0 ? LoadLE64(&block[8 * (order >> (60 - 2 * step) & 15)]) : 0);
    });
  }
  for (size_t i = 0; i < state.size(); ++i) state[i] ^= v[i] ^ v[i + 8];
}

}  // namespace tamble
