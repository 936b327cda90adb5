/*
 * Encrypts and decrypts one block in place with TEA, XTEA or XXTEA. Each step adds to one word a
 * Mix of the key, a multiple of kDelta that wraps modulo 2^32, and the other half or, in XXTEA,
 * the two neighbours. Since Mix leaves out the word being changed, decryption can subtract the
 * same values in the opposite order.
 */
#include "crypto/cipher/tea.h"

namespace tamble {
namespace {

constexpr uint32_t kDelta = 0x9e3779b9;

uint32_t WordAt(const uint8_t* bytes, size_t index) { return LoadBE32(bytes + 4 * index); }

TeaKey LoadKey(ByteView key) {
  return {WordAt(key.data(), 0), WordAt(key.data(), 1), WordAt(key.data(), 2), WordAt(key.data(), 3)};
}

}  // namespace

Tea::Tea(ByteView key, uint32_t cycles) : keyWords(LoadKey(key)), cycles(cycles) {}

void Tea::EncryptBlock(uint8_t* block) const {
  Halves v = Halves::Load(block);
  for (uint32_t cycle = 1; cycle <= cycles; ++cycle) {
    v.left += Mix(v.right, cycle * kDelta, 0);
    v.right += Mix(v.left, cycle * kDelta, 2);
  }
  v.Store(block);
}

void Tea::DecryptBlock(uint8_t* block) const {
  Halves v = Halves::Load(block);
  for (uint32_t cycle = cycles; cycle > 0; --cycle) {
    // Encryption changed the right half last, so it is restored first; the left half was mixed
    // with that earlier value.
    v.right -= Mix(v.left, cycle * kDelta, 2);
    v.left -= Mix(v.right, cycle * kDelta, 0);
  }
  v.Store(block);
}

uint32_t Tea::Mix(uint32_t half, uint32_t sum, size_t firstKeyWord) const {
  return ((half << 4) + keyWords[firstKeyWord]) ^ (half + sum) ^ ((half >> 5) + keyWords[firstKeyWord + 1]);
}

Xtea::Xtea(ByteView key, uint32_t cycles, bool published)
    : keyWords(LoadKey(key)), cycles(cycles), published(published) {}

void Xtea::EncryptBlock(uint8_t* block) const {
  Halves v = Halves::Load(block);
  for (uint32_t cycle = 1; cycle <= cycles; ++cycle) {
    v.left += Mix(v.right, (cycle - 1) * kDelta, 0);
    v.right += Mix(v.left, cycle * kDelta, 11);
  }
  v.Store(block);
}

void Xtea::DecryptBlock(uint8_t* block) const {
  Halves v = Halves::Load(block);
  for (uint32_t cycle = cycles; cycle > 0; --cycle) {
    v.right -= Mix(v.left, cycle * kDelta, 11);
    v.left -= Mix(v.right, (cycle - 1) * kDelta, 0);
  }
  v.Store(block);
}

uint32_t Xtea::Mix(uint32_t half, uint32_t sum, int selectorShift) const {
  // The two groupings differ by carries: for a half of 0x11 the published one gives 0x110 + 0x11 =
  // 0x121, the other 0x110 ^ 0x11 = 0x101.
  const uint32_t spread = published ? ((half << 4) ^ (half >> 5)) + half : (half << 4) ^ ((half >> 5) + half);
  return spread ^ (sum + keyWords[(sum >> selectorShift) % 4]);
}

// Short blocks get more cycles: 6 + 52 / 2 = 32 for two words, 19 for four.
Xxtea::Xxtea(ByteView key, size_t blockLength)
    : keyWords(LoadKey(key)), words(blockLength / 4), cycles(static_cast<uint32_t>(6 + 52 / words)) {}

void Xxtea::EncryptBlock(uint8_t* block) const {
  for (uint32_t cycle = 1; cycle <= cycles; ++cycle) {
    for (size_t i = 0; i < words; ++i) StoreBE32(WordAt(block, i) + Mix(block, i, cycle * kDelta), block + 4 * i);
  }
}

void Xxtea::DecryptBlock(uint8_t* block) const {
  for (uint32_t cycle = cycles; cycle > 0; --cycle) {
    // Going from the last word down, each word finds both neighbours as they were when encryption
    // changed it.
    for (size_t i = words; i-- > 0;) StoreBE32(WordAt(block, i) - Mix(block, i, cycle * kDelta), block + 4 * i);
  }
}

// What the two neighbours of a word add to it.
uint32_t Xxtea::Mix(const uint8_t* block, size_t index, uint32_t sum) const {
  const uint32_t y = WordAt(block, (index + 1) % words);
  // Adding `words` first keeps index 0 from wrapping below zero: of four words, its neighbour is
  // (0 + 4 - 1) % 4 = 3.
  const uint32_t z = WordAt(block, (index + words - 1) % words);
  return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (keyWords[(index ^ (sum >> 2)) % 4] ^ z));
}

}  // namespace tamble
