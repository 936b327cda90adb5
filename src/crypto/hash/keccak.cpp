/*
 * Absorbs a message by XOR into the first `rate` bytes of the 25 lanes, permuting whenever they
 * are full, then pads and reads the digest from the same bytes. The round constants and rotations
 * are computed at compile time.
 */
#include "crypto/hash/keccak.h"

#include <bit>

namespace tamble {
namespace {

// The output of the shift register of FIPS 202, 3.2.5, at the bit positions 2^j - 1.
constexpr auto kRoundConstants = [] {
  std::array<uint64_t, 24> constants{};
  unsigned shiftRegister = 1;
  for (uint64_t& constant : constants) {
    for (int j = 0; j < 7; ++j) {
      constant |= uint64_t{shiftRegister & 1} << ((1 << j) - 1);
      // When the top bit is set, the shift moves it to 0x100, and 0x171 clears it there while
      // feeding back into the low byte.
      shiftRegister = (shiftRegister << 1) ^ (shiftRegister & 0x80 ? 0x171 : 0);
    }
  }
  return constants;
}();

// By lane, x + 5y (FIPS 202, 3.2.2).
constexpr auto kRotations = [] {
  std::array<uint8_t, 25> rotations{};
  for (size_t t = 0, x = 1, y = 0; t < 24; ++t) {
    // The walk starts at lane 1 with rotation 1, goes on to lane 10 with 3, and never visits lane
    // 0, which stays at 0.
    rotations[x + 5 * y] = (t + 1) * (t + 2) / 2 % 64;
    const size_t nextY = (2 * x + 3 * y) % 5;
    x = y;
    y = nextY;
  }
  return rotations;
}();

}  // namespace

void Keccak::Absorb(ByteView data) {
  while (!data.empty()) {
    // The rates in use are multiples of 8, so a whole lane never runs past the end of the rate.
    const bool wholeLane = position % 8 == 0 && data.size() >= 8;
    if (wholeLane) {
      lanes[position / 8] ^= LoadLE64(data.data());
    } else {
      XorByte(position, data[0]);
    }
    const size_t count = wholeLane ? 8 : 1;
    data = data.subspan(count);
    position += count;
    if (position == rate) {
      Permute();
      position = 0;
    }
  }
}

void Keccak::Final(MutableByteView out) {
  // Absorb leaves `position` below `rate`, so there is room for this byte. If it is the last one,
  // both values share it: 0x06 and 0x80 give 0x86.
  XorByte(position, static_cast<uint8_t>(domain));
  XorByte(rate - 1, 0x80);
  for (size_t i = 0; i < out.size(); ++i) {
    const size_t offset = i % rate;
    // At offset 0 this first permutes the padded block, then makes fresh output after each `rate`
    // bytes.
    if (offset == 0) Permute();
    out[i] = static_cast<uint8_t>(lanes[offset / 8] >> (offset % 8 * 8));
  }
}

void Keccak::Reset() {
  lanes = {};
  position = 0;
}

void Keccak::XorByte(size_t offset, uint8_t byte) { lanes[offset / 8] ^= uint64_t{byte} << (offset % 8 * 8); }

void Keccak::Permute() {
  for (const uint64_t constant : kRoundConstants) {
    uint64_t parity[5] = {};
#pragma GCC unroll 25
    for (size_t lane = 0; lane < 25; ++lane) parity[lane % 5] ^= lanes[lane];

    uint64_t moved[5][5];  // After theta, rho and pi; by y and x.
#pragma GCC unroll 25
    for (size_t lane = 0; lane < 25; ++lane) {
      const size_t x = lane % 5;
      const size_t y = lane / 5;
      const uint64_t mixed = lanes[lane] ^ parity[(x + 4) % 5] ^ std::rotl(parity[(x + 1) % 5], 1);
      // Lane 1 (x = 1, y = 0), for example, lands in row 2, column 0, which is lane 10.
      moved[(2 * x + 3 * y) % 5][y] = std::rotl(mixed, kRotations[lane]);
    }

#pragma GCC unroll 25
    for (size_t lane = 0; lane < 25; ++lane) {
      const uint64_t* row = moved[lane / 5];
      lanes[lane] = row[lane % 5] ^ (~row[(lane + 1) % 5] & row[(lane + 2) % 5]);
    }
    lanes[0] ^= constant;
  }
}

}  // namespace tamble
