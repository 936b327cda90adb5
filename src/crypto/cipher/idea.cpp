/*
 * Encrypts and decrypts single IDEA blocks with one routine, which is given a different list of 52
 * subkeys for each direction. The constructor cuts the forward list from the 16-byte key and
 * derives the backward list from it by inverting and reordering, so the forward list must be
 * complete first.
 */
#include "crypto/cipher/idea.h"

#include <utility>

namespace tamble {
namespace {

constexpr size_t kRounds = 8;
constexpr size_t kKeysPerRound = 6;

// Multiplication modulo 2^16 + 1, where 0 stands for 2^16.
uint16_t Multiply(uint16_t a, uint16_t b) {
  const auto widen = [](uint16_t x) { return uint64_t{static_cast<uint16_t>(x - 1)} + 1; };
  const uint64_t product = widen(a) * widen(b);
  // As 2^16 is -1 modulo 2^16 + 1, the low half minus the high half is the remainder, and a
  // negative one needs 1 more in its low 16 bits. 2 times 32769 is 65538, with halves 2 and 1,
  // which gives 1.
  const auto difference = static_cast<uint32_t>((product & 0xffff) - (product >> 16));
  return static_cast<uint16_t>(difference + (difference >> 31));
}

// x^(2^16 - 1), by Fermat's little theorem.
uint16_t Invert(uint16_t x) {
  uint16_t result = x;
  // Each step turns the exponent e into 2e + 1, so 15 steps lead from 1 to 65535.
  for (int i = 1; i < 16; ++i) result = Multiply(Multiply(result, result), x);
  return result;
}

void Crypt(const uint16_t* key, uint8_t* block) {
  std::array<uint16_t, 4> x;
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<uint16_t>(LoadBE({block + 2 * i, 2}));
  const auto addKeys = [&] {
    x[0] = Multiply(x[0], key[0]);
    x[1] += key[1];
    x[2] += key[2];
    x[3] = Multiply(x[3], key[3]);
  };
  for (size_t round = 0; round < kRounds; ++round, key += kKeysPerRound) {
    addKeys();
    const uint16_t first = Multiply(x[0] ^ x[2], key[4]);
    const uint16_t second = Multiply((x[1] ^ x[3]) + first, key[5]);
    const uint16_t sum = first + second;
    // Words 0 and 2 change by the same value, as do 1 and 3, so the XORs that fed `first` and
    // `second` survive. Decryption can thus compute both again from the same two keys.
    x[0] ^= second;
    x[1] ^= sum;
    x[2] ^= second;
    x[3] ^= sum;
    if (round + 1 < kRounds) std::swap(x[1], x[2]);
  }
  addKeys();
  for (size_t i = 0; i < x.size(); ++i) StoreBE(x[i], {block + 2 * i, 2});
}

}  // namespace

Idea::Idea(ByteView key) {
  // Eight subkeys at a time are cut from the key, which then rotates left by 25 bits.
  for (size_t i = 0; i < forwardKeys.size(); ++i) {
    // Bits are counted on past the key's end and wrap at 16 bytes. Subkey 8 starts at bit 153,
    // which is bit 25 of the key.
    const size_t bit = 16 * i + 25 * (i / 8);
    uint32_t window = 0;
    for (size_t j = 0; j < 3; ++j) window = (window << 8) | key[(bit / 8 + j) % 16];
    forwardKeys[i] = static_cast<uint16_t>(window >> (8 - bit % 8));
  }

  for (size_t round = 0; round <= kRounds; ++round) {
    const size_t from = kKeysPerRound * (kRounds - round);
    const size_t to = kKeysPerRound * round;
    // The rounds between the first and the last see the middle words swapped, so their additive
    // keys trade places: backward key 7 is the negative of forward key 44, not 43.
    const bool swapped = round != 0 && round != kRounds;
    backwardKeys[to] = Invert(forwardKeys[from]);
    backwardKeys[to + 1] = -forwardKeys[from + (swapped ? 2 : 1)];
    backwardKeys[to + 2] = -forwardKeys[from + (swapped ? 1 : 2)];
    backwardKeys[to + 3] = Invert(forwardKeys[from + 3]);
    if (round == kRounds) break;
    backwardKeys[to + 4] = forwardKeys[from - 2];
    backwardKeys[to + 5] = forwardKeys[from - 1];
  }
}

void Idea::EncryptBlock(uint8_t* block) const { Crypt(forwardKeys.data(), block); }

void Idea::DecryptBlock(uint8_t* block) const { Crypt(backwardKeys.data(), block); }

}  // namespace tamble
