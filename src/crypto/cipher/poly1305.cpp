#include "crypto/cipher/poly1305.h"

#include "crypto/wiped.h"

namespace tamble {
namespace {

constexpr int kLimbBits = 26;
constexpr uint32_t kLimbMask = (1 << kLimbBits) - 1;

// 2^130 is 5 modulo the prime, so what leaves the top limb comes back at the bottom five times.
constexpr uint32_t kWrap = 5;

}  // namespace

inline Poly1305::Limbs Poly1305::Split(const uint8_t* block) {
  return {LoadLE32(block) & kLimbMask, LoadLE32(block + 3) >> 2 & kLimbMask, LoadLE32(block + 6) >> 4 & kLimbMask,
          LoadLE32(block + 9) >> 6, LoadLE32(block + 12) >> 8};
}

void Poly1305::Start(ByteView key) {
  Wiped<Tag> clamped;
  for (size_t i = 0; i < 4; ++i) {
    StoreLE32(LoadLE32(&key[4 * i]) & (i == 0 ? 0x0fffffff : 0x0ffffffc), &clamped[4 * i]);
    s[i] = LoadLE32(&key[kBlockLength + 4 * i]);
  }
  r = Split(clamped.data());
  accumulator = {};
  buffer = {};
}

void Poly1305::Update(ByteView data) {
  buffer.Feed(data, [this](const uint8_t* block) { Absorb(block, true); });
}

void Poly1305::PadToBlock() {
  buffer.PadWithZeros([this](const uint8_t* block) { Absorb(block, true); });
}

Poly1305::Tag Poly1305::Finish() {
  if (buffer.Length() > 0) {
    const auto absorbLast = [this](const uint8_t* block) { Absorb(block, false); };
    buffer.Feed(AsBytes("\1"), absorbLast);
    buffer.PadWithZeros(absorbLast);
  }

  // The accumulator is below twice the prime, and reaches the prime just when adding 5 reaches 2^130. Taking the prime
  // away then adds 5 to the 128 bits that count.
  uint32_t overflow = kWrap;
  for (const uint32_t limb : accumulator) overflow = (overflow + limb) >> kLimbBits;
  uint64_t sum = accumulator[0] + overflow * kWrap;

  Tag tag;
  for (size_t i = 0; i < s.size(); ++i, sum >>= 32) {
    sum += (uint64_t{accumulator[i + 1]} << (kLimbBits * (i + 1) - 32 * i)) + s[i];
    StoreLE32(static_cast<uint32_t>(sum), &tag[4 * i]);
  }
  return tag;
}

// A whole block has a one bit above its 128 bits; the last, partial one brings its own.
void Poly1305::Absorb(const uint8_t* block, bool whole) {
  Limbs sum = Split(block);
  sum[4] |= uint32_t{whole} << (128 - 4 * kLimbBits);
#pragma GCC unroll 5
  for (size_t i = 0; i < 5; ++i) sum[i] += accumulator[i];

  uint32_t carry = 0;
#pragma GCC unroll 5
  for (size_t i = 0; i < 5; ++i) {
    uint64_t column = 0;
#pragma GCC unroll 5
    for (size_t j = 0; j < 5; ++j) column += uint64_t{sum[j]} * (j <= i ? r[i - j] : kWrap * r[i + 5 - j]);
    column += carry;
    accumulator[i] = static_cast<uint32_t>(column) & kLimbMask;
    carry = static_cast<uint32_t>(column >> kLimbBits);
  }
  const uint32_t lowest = accumulator[0] + carry * kWrap;
  accumulator[0] = lowest & kLimbMask;
  accumulator[1] += lowest >> kLimbBits;
}

}  // namespace tamble
