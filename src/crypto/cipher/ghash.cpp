/*
 * Computes the GHASH of a message as a polynomial in the hash key, evaluated block by block.
 * SetKey prepares sixteen multiples of the key, which outlast Start and so serve many messages.
 * Update and PadToBlock hand full blocks to Absorb, which adds each to `sum` and multiplies by the
 * key, and Finish adds the lengths.
 */
#include "crypto/cipher/ghash.h"

namespace tamble {
namespace {

// x^128 = 1 + x + x^2 + x^7.
constexpr uint64_t kReduction = uint64_t{0xe1} << 56;

// What the four bits that a multiplication by x^4 shifts out add to the top word.
constexpr auto kNibbleReductions = [] {
  std::array<uint32_t, 16> reductions{};
  for (size_t nibble = 0; nibble < reductions.size(); ++nibble) {
    for (int bit = 0; bit < 4; ++bit) reductions[nibble] ^= (nibble >> bit & 1) * (kReduction >> (32 + 3 - bit));
  }
  return reductions;
}();

}  // namespace

void Ghash::SetKey(const AesBlock& key) {
  Element power = {LoadBE64(&key[0]), LoadBE64(&key[8])};
  // Entry 8 is the key itself, and entries 4, 2 and 1 are the key times x, x^2 and x^3, since
  // lower bits mean higher powers. The others are sums of entries already filled: 12 is 8 plus 4.
  // Entry 0 stays zero.
  for (size_t bit = 8; bit > 0; bit /= 2) {
    for (size_t higher = 0; higher < multiples.size(); higher += 2 * bit)
      multiples[higher + bit] = multiples[higher] ^ power;
    power = {power.high >> 1 ^ (power.low & 1) * kReduction, power.high << 63 | power.low >> 1};
  }
}

void Ghash::Start() {
  sum = {};
  buffer = {};
}

void Ghash::Update(ByteView data) {
  buffer.Feed(data, [this](const uint8_t* block) { Absorb(block); });
}

void Ghash::PadToBlock() {
  buffer.PadWithZeros([this](const uint8_t* block) { Absorb(block); });
}

AesBlock Ghash::Finish(uint64_t aadLength, uint64_t textLength) {
  PadToBlock();
  AesBlock block;
  // The standard counts lengths in bits, hence the factor of 8.
  StoreBE64(aadLength * 8, &block[0]);
  StoreBE64(textLength * 8, &block[8]);
  Absorb(block.data());
  StoreBE64(sum.high, &block[0]);
  StoreBE64(sum.low, &block[8]);
  return block;
}

// Horner's rule over the 32 nibbles, from the highest powers of x down.
void Ghash::Absorb(const uint8_t* block) {
  Element product{};
  for (uint64_t word : {sum.low ^ LoadBE64(block + 8), sum.high ^ LoadBE64(block)}) {
#pragma GCC unroll 16
    for (int nibble = 0; nibble < 16; ++nibble, word >>= 4) {
      // Bits move right to gain powers of x. The four that drop out at the bottom are folded back
      // in at the top: a dropped 8 stands for x^128 and adds 0xe1000000 to the upper 32 bits.
      const Element shifted = {product.high >> 4 ^ uint64_t{kNibbleReductions[product.low & 15]} << 32,
                               product.high << 60 | product.low >> 4};
      product = shifted ^ multiples[word & 15];
    }
  }
  sum = product;
}

}  // namespace tamble
