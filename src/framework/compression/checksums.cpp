#include "framework/compression/checksums.h"

#include <array>

namespace tamble {
namespace {

constexpr size_t kCrcStride = 16;

/// Row k holds the remainder of each byte followed by k zero bytes, so that a whole stride is folded in at once.
constexpr auto kCrcTables = [] {
  constexpr uint32_t kPolynomial = 0xEDB88320;
  std::array<std::array<uint32_t, 256>, kCrcStride> tables{};
  for (uint32_t byte = 0; byte < 256; ++byte) {
    uint32_t remainder = byte;
    for (auto& row : tables) {
      for (int bit = 0; bit < 8; ++bit) remainder = remainder >> 1 ^ (remainder & 1) * kPolynomial;
      row[byte] = remainder;
    }
  }
  return tables;
}();

/// The share of a word that has `following` bytes of its stride behind it.
inline uint32_t CrcOfWord(uint32_t word, size_t following) {
  return kCrcTables[following + 3][word & 0xFF] ^ kCrcTables[following + 2][word >> 8 & 0xFF] ^
         kCrcTables[following + 1][word >> 16 & 0xFF] ^ kCrcTables[following][word >> 24];
}

}  // namespace

void Crc32::Update(ByteView bytes) {
  uint32_t crc = ~value;
  for (; bytes.size() >= kCrcStride; bytes = bytes.subspan(kCrcStride)) {
    const uint32_t rest =
        CrcOfWord(LoadLE32(&bytes[4]), 8) ^ CrcOfWord(LoadLE32(&bytes[8]), 4) ^ CrcOfWord(LoadLE32(&bytes[12]), 0);
    crc = rest ^ CrcOfWord(LoadLE32(bytes.data()) ^ crc, 12);
  }
  for (const uint8_t byte : bytes) crc = crc >> 8 ^ kCrcTables[0][(crc ^ byte) & 0xFF];
  value = ~crc;
}

void Adler32::Update(ByteView bytes) {
  constexpr uint32_t kModulus = 65521;
  constexpr size_t kLongestRun = 5552;  // The most bytes after which the sums still fit 32 bits.
  while (!bytes.empty()) {
    const ByteView run = bytes.first(std::min(bytes.size(), kLongestRun));
    uint32_t a = low;
    uint32_t b = high;
#pragma GCC unroll 8
    for (const uint8_t byte : run) {
      a += byte;
      b += a;
    }
    low = a % kModulus;
    high = b % kModulus;
    bytes = bytes.subspan(run.size());
  }
}

}  // namespace tamble
