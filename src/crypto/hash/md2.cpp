/*
 * Feeds 16-byte blocks to Compress, which updates the running checksum along with the state; Final
 * adds the padding and then the checksum as one more block.
 */
#include "crypto/hash/md2.h"

#include "crypto/hash/md2_tables.h"

namespace tamble {

void Md2::Update(ByteView data) {
  buffer.Feed(data, [this](const uint8_t* block) { Compress(block); });
}

void Md2::Final(MutableByteView digest) {
  // With 3 bytes buffered, 13 bytes of value 13 follow; with none, a whole block of 16s.
  const size_t count = kBlockLength - buffer.Length();
  std::array<uint8_t, kBlockLength> block;
  block.fill(static_cast<uint8_t>(count));
  // Must come before the checksum is read, since the padding counts towards it.
  Update(ByteView(block).first(count));
  block = checksum;
  Compress(block.data());
  std::copy_n(state.begin(), digest.size(), digest.begin());
}

void Md2::Compress(const uint8_t* block) {
  constexpr uint8_t kRounds = 18;
  uint8_t last = checksum.back();
  for (size_t i = 0; i < kBlockLength; ++i) {
    state[kBlockLength + i] = block[i];
    state[2 * kBlockLength + i] = block[i] ^ state[i];
    last = checksum[i] ^= kMd2Substitution[block[i] ^ last];
  }
  uint8_t carry = 0;
  for (uint8_t round = 0; round < kRounds; ++round) {
    for (uint8_t& byte : state) carry = byte ^= kMd2Substitution[carry];
    carry += round;
  }
}

}  // namespace tamble
