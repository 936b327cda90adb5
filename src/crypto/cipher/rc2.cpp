/*
 * Encrypts and decrypts 8-byte blocks with RC2. The constructor stretches the key to 128 bytes and
 * reads them as 64 words, four for each of the 16 mixing rounds. Two of the rounds are followed by
 * a mash, which picks key words by the data itself, and decryption walks the same steps backwards.
 */
#include "crypto/cipher/rc2.h"

#include <algorithm>
#include <bit>

#include "crypto/cipher/rc2_tables.h"

namespace tamble {
namespace {

constexpr size_t kMixingRounds = 16;
constexpr int kRotations[4] = {1, 2, 3, 5};

constexpr bool MashesAfter(size_t round) { return round == 4 || round == 10; }

// A block as four little-endian words.
struct Words {
  explicit Words(const uint8_t* block) {
    for (size_t i = 0; i < 4; ++i) r[i] = static_cast<uint16_t>(LoadLE({block + 2 * i, 2}));
  }

  void Store(uint8_t* block) const {
    for (size_t i = 0; i < 4; ++i) StoreLE(r[i], {block + 2 * i, 2});
  }

  // The unsigned difference wraps at a multiple of 4, so word 0 at distance 1 is word 3.
  uint16_t Before(size_t i, size_t distance) const { return r[(i - distance) % 4]; }
  uint16_t Mix(size_t i) const { return (Before(i, 1) & Before(i, 2)) + (~Before(i, 1) & Before(i, 3)); }

  uint16_t r[4];
};

}  // namespace

Rc2::Rc2(ByteView key) {
  Wiped<std::array<uint8_t, 128>> bytes;
  std::copy(key.begin(), key.end(), bytes.begin());
  const size_t length = key.size();
  for (size_t i = length; i < bytes.size(); ++i) bytes[i] = kRc2Permutation[(bytes[i - 1] + bytes[i - length]) % 256];
  // An 8-byte key gives 120: byte 120 is substituted, then bytes 119 down to 0 are rebuilt from
  // the ones above them.
  const size_t last = bytes.size() - length;
  bytes[last] = kRc2Permutation[bytes[last]];
  for (size_t i = last; i-- > 0;) bytes[i] = kRc2Permutation[bytes[i + 1] ^ bytes[i + length]];
  for (size_t i = 0; i < keys.size(); ++i) keys[i] = static_cast<uint16_t>(LoadLE({&bytes[2 * i], 2}));
}

void Rc2::EncryptBlock(uint8_t* block) const {
  Words words(block);
  for (size_t round = 0; round < kMixingRounds; ++round) {
    for (size_t i = 0; i < 4; ++i) {
      words.r[i] = std::rotl<uint16_t>(words.r[i] + keys[4 * round + i] + words.Mix(i), kRotations[i]);
    }
    if (!MashesAfter(round)) continue;
    for (size_t i = 0; i < 4; ++i) words.r[i] += keys[words.Before(i, 1) % keys.size()];
  }
  words.Store(block);
}

void Rc2::DecryptBlock(uint8_t* block) const {
  Words words(block);
  for (size_t round = kMixingRounds; round-- > 0;) {
    if (MashesAfter(round)) {
      for (size_t i = 4; i-- > 0;) words.r[i] -= keys[words.Before(i, 1) % keys.size()];
    }
    // Word 3 goes first, because Mix must see the neighbours as they were when encryption changed
    // this word.
    for (size_t i = 4; i-- > 0;) words.r[i] = std::rotr(words.r[i], kRotations[i]) - keys[4 * round + i] - words.Mix(i);
  }
  words.Store(block);
}

}  // namespace tamble
