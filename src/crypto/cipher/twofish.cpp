/*
 * Encrypts and decrypts 16-byte blocks with Twofish. The constructor does the costly work once: it
 * derives 40 subkeys from the key and folds the key-dependent permutations and the MDS matrix into
 * four tables. A block is then whitened, taken through 16 Feistel rounds of table look-ups and
 * whitened again, without changing the object. Decryption uses the same subkeys in reverse order.
 */
#include "crypto/cipher/twofish.h"

#include <algorithm>
#include <bit>

#include "crypto/cipher/gf256.h"

namespace tamble {
namespace {

constexpr size_t kRounds = 16;

// A fixed permutation q from its four tables of 16 hexadecimal digits (section 4.3.5 of the paper).
constexpr std::array<uint8_t, 256> MakePermutation(std::array<uint64_t, 4> tables) {
  std::array<uint8_t, 256> permutation{};
  for (unsigned x = 0; x < 256; ++x) {
    unsigned a = x / 16;
    unsigned b = x % 16;
    for (size_t i = 0; i < 4; i += 2) {
      const unsigned mixedA = a ^ b;
      // The two shifts of b rotate it right by one within four bits; the % 16 drops what the left
      // shifts push above them.
      const unsigned mixedB = (a ^ (b >> 1) ^ (b << 3) ^ (a << 3)) % 16;
      // Digit 0 of a table is its topmost, hence the shift from 60 down. For x = 0 in the first
      // permutation, a and b become 8 and 14, then 9 and 10, which gives 16 * 10 + 9 = 0xa9.
      a = (tables[i] >> (60 - 4 * mixedA)) % 16;
      b = (tables[i + 1] >> (60 - 4 * mixedB)) % 16;
    }
    permutation[x] = static_cast<uint8_t>(16 * b + a);
  }
  return permutation;
}

constexpr std::array<uint8_t, 256> kPermutations[2] = {
    MakePermutation({0x817d6f320b59eca4, 0xecb81235f4a6709d, 0xba5e6d90c8f32471, 0xd7f4126e9b3085ca}),
    MakePermutation({0x28bdf76e31940ac5, 0x1e2b4c376da5f908, 0x4c75169a0ed82b3f, 0xb951c3de647f208a}),
};

// Which permutation each byte goes through before key word 0 to 3 is added, and at the end.
constexpr uint8_t kPermutationBeforeWord[4][4] = {{0, 0, 1, 1}, {0, 1, 0, 1}, {1, 1, 0, 0}, {1, 0, 0, 1}};
constexpr uint8_t kLastPermutation[4] = {1, 0, 1, 0};

// The columns of the two matrices, row 0 in the least significant byte.
constexpr uint32_t kMdsColumns[4] = {0xefef5b01, 0x015befef, 0xef01ef5b, 0x5bef015b};
constexpr uint32_t kReedSolomonColumns[8] = {0xa402a401, 0x55a156a4, 0x87fc8255, 0x5ac1f387,
                                             0x58471e5a, 0xdbaec658, 0x9e3d68db, 0x0319e59e};
constexpr unsigned kMdsPolynomial = 0x169;
constexpr unsigned kReedSolomonPolynomial = 0x14d;

uint32_t ScaleColumn(uint32_t column, uint8_t factor, unsigned polynomial) {
  uint32_t result = 0;
  for (size_t row = 0; row < 4; ++row) {
    result |= uint32_t{MultiplyGf256(ByteOf(column, row), factor, polynomial)} << (8 * row);
  }
  return result;
}

// What byte `index` of its input contributes to the function h.
uint32_t KeyedBox(size_t index, uint8_t x, std::span<const uint32_t> keyWords) {
  // Key words are used from the last to the first, so a shorter key skips the leading steps: with
  // two words only rows 1 and 0 of the table apply.
  for (size_t i = keyWords.size(); i-- > 0;) {
    x = kPermutations[kPermutationBeforeWord[i][index]][x] ^ ByteOf(keyWords[i], index);
  }
  return ScaleColumn(kMdsColumns[index], kPermutations[kLastPermutation[index]][x], kMdsPolynomial);
}

// The function h of a word whose four bytes are all `x`.
uint32_t KeyedWord(size_t x, std::span<const uint32_t> keyWords) {
  uint32_t result = 0;
  for (size_t index = 0; index < 4; ++index) result ^= KeyedBox(index, static_cast<uint8_t>(x), keyWords);
  return result;
}

std::array<uint32_t, 4> LoadWords(const uint8_t* block) {
  std::array<uint32_t, 4> words;
  for (size_t i = 0; i < words.size(); ++i) words[i] = LoadLE32(block + 4 * i);
  return words;
}

void StoreWords(uint8_t* block, const std::array<uint32_t, 4>& words) {
  for (size_t i = 0; i < words.size(); ++i) StoreLE32(words[i], block + 4 * i);
}

}  // namespace

Twofish::Twofish(ByteView key) {
  Wiped<std::array<uint8_t, 32>> padded;
  std::copy(key.begin(), key.end(), padded.begin());
  // Rounds up to whole groups of 8 bytes: 16 key bytes give 2, 17 give 3 and 32 give 4.
  const size_t count = (key.size() + 7) / 8;

  Wiped<Words> even;
  Wiped<Words> odd;
  Wiped<Words> boxKey;
  for (size_t i = 0; i < count; ++i) {
    even[i] = LoadLE32(&padded[8 * i]);
    odd[i] = LoadLE32(&padded[8 * i + 4]);
    for (size_t j = 0; j < 8; ++j) {
      // Each group of 8 key bytes is reduced to one word, stored in reverse order: with 16 bytes,
      // the first group lands in boxKey[1]. The words are built up by xor, so they must start at
      // zero.
      boxKey[count - 1 - i] ^= ScaleColumn(kReedSolomonColumns[j], padded[8 * i + j], kReedSolomonPolynomial);
    }
  }

  // Subkeys 0 to 3 whiten the plaintext side, 4 to 7 the ciphertext side, and 8 to 39 serve the
  // rounds, two for each. Both sums wrap modulo 2^32.
  for (size_t i = 0; i < subkeys.size(); i += 2) {
    const uint32_t a = KeyedWord(i, {even.data(), count});
    const uint32_t b = std::rotl(KeyedWord(i + 1, {odd.data(), count}), 8);
    subkeys[i] = a + b;
    subkeys[i + 1] = std::rotl(a + 2 * b, 9);
  }
  for (size_t index = 0; index < 4; ++index) {
    for (size_t x = 0; x < 256; ++x) boxes[index][x] = KeyedBox(index, static_cast<uint8_t>(x), {boxKey.data(), count});
  }
}

void Twofish::EncryptBlock(uint8_t* block) const {
  Words r = Whiten(LoadWords(block), 0);
  for (size_t round = 0; round < kRounds; ++round) {
    const auto [f0, f1] = Feistel(round, r[0], r[1]);
    // The changed half moves to the front and the unchanged one to the back, so the next round
    // works on the other half.
    r = {std::rotr(r[2] ^ f0, 1), std::rotl(r[3], 1) ^ f1, r[0], r[1]};
  }
  // Undoes the swap of the last round, which lets decryption start with the same Feistel inputs
  // that this round had.
  StoreWords(block, Whiten({r[2], r[3], r[0], r[1]}, 4));
}

void Twofish::DecryptBlock(uint8_t* block) const {
  Words r = Whiten(LoadWords(block), 4);
  for (size_t round = kRounds; round-- > 0;) {
    const auto [f0, f1] = Feistel(round, r[0], r[1]);
    // The inverse of the step in EncryptBlock: r[2] was rotated after its xor and r[3] before it,
    // so here the order is the other way round for each.
    r = {std::rotl(r[2], 1) ^ f0, std::rotr(r[3] ^ f1, 1), r[0], r[1]};
  }
  StoreWords(block, Whiten({r[2], r[3], r[0], r[1]}, 0));
}

Twofish::Words Twofish::Whiten(Words words, size_t firstSubkey) const {
  for (size_t i = 0; i < words.size(); ++i) words[i] ^= subkeys[firstSubkey + i];
  return words;
}

Halves Twofish::Feistel(size_t round, uint32_t first, uint32_t second) const {
  const auto g = [this](uint32_t x) {
    return boxes[0][ByteOf(x, 0)] ^ boxes[1][ByteOf(x, 1)] ^ boxes[2][ByteOf(x, 2)] ^ boxes[3][ByteOf(x, 3)];
  };
  const uint32_t t0 = g(first);
  // Rotating the input by 8 lets both halves share the same four tables.
  const uint32_t t1 = g(std::rotl(second, 8));
  return {t0 + t1 + subkeys[2 * round + 8], t0 + 2 * t1 + subkeys[2 * round + 9]};
}

}  // namespace tamble
