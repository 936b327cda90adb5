#pragma once

// The alphabets and limits of RFC 1951, shared by the two directions.

#include <array>

#include "framework/bytes.h"

namespace tamble::deflate {

inline constexpr size_t kWindowSize = 32768;
inline constexpr size_t kMinMatch = 3;
inline constexpr size_t kMaxMatch = 258;
inline constexpr size_t kMaxStoredLength = 0xFFFF;

enum class BlockType : uint32_t { kStored, kFixed, kDynamic };

inline constexpr uint32_t kMaxCodeBits = 15;
inline constexpr uint32_t kEndOfBlock = 256;
inline constexpr uint32_t kFirstLengthSymbol = 257;
inline constexpr size_t kLiteralSymbols = 286;
inline constexpr size_t kDistanceSymbols = 30;

/// The values that one symbol stands for: `base` plus a number of `extraBits` bits that follows its code.
struct Range {
  uint16_t base;
  uint8_t extraBits;
};

/// Section 3.2.5: after two groups without extra bits, each further group of symbols takes one bit more.
template <size_t kCount>
constexpr std::array<Range, kCount> GrowingRanges(uint32_t base, size_t groupSize) {
  std::array<Range, kCount> ranges{};
  for (size_t i = 0; i < kCount; ++i) {
    ranges[i] = {static_cast<uint16_t>(base), static_cast<uint8_t>(std::max<size_t>(i / groupSize, 1) - 1)};
    base += 1U << ranges[i].extraBits;
  }
  return ranges;
}

inline constexpr auto kDistanceRanges = GrowingRanges<kDistanceSymbols>(1, 2);
inline constexpr auto kLengthRanges = [] {
  auto ranges = GrowingRanges<kLiteralSymbols - kFirstLengthSymbol>(kMinMatch, 4);
  ranges.back() = {kMaxMatch, 0};
  return ranges;
}();

// Section 3.2.6: the fixed codes, each with two symbols that never occur.
inline constexpr auto kFixedLiteralLengths = [] {
  std::array<uint8_t, kLiteralSymbols + 2> lengths{};
  for (size_t i = 0; i < lengths.size(); ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
  return lengths;
}();
inline constexpr auto kFixedDistanceLengths = [] {
  std::array<uint8_t, kDistanceSymbols + 2> lengths{};
  lengths.fill(5);
  return lengths;
}();

// Section 3.2.7: the alphabet in which a dynamic block writes the lengths of its codes.
inline constexpr std::array<uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                             11, 4,  12, 3, 13, 2, 14, 1, 15};
inline constexpr uint32_t kRepeatPrevious = 16;
inline constexpr uint32_t kRepeatZero = 17;
inline constexpr uint32_t kRepeatZeroLong = 18;
constexpr Range RepeatRange(uint32_t symbol) {
  return symbol == kRepeatPrevious ? Range{3, 2} : symbol == kRepeatZero ? Range{3, 3} : Range{11, 7};
}

/// Section 3.2.2: calls `visit(symbol, code, length)` for every symbol that has a code. The code is in the order of
/// the stream, first bit lowest.
constexpr void ForEachCode(ByteView lengths, auto visit) {
  std::array<uint32_t, kMaxCodeBits + 2> next{};
  for (const uint8_t length : lengths) {
    if (length != 0) ++next[length + 1];
  }
  for (size_t length = 1; length < next.size(); ++length) next[length] = (next[length - 1] + next[length]) * 2;
  for (uint32_t symbol = 0; symbol < lengths.size(); ++symbol) {
    const uint32_t length = lengths[symbol];
    if (length == 0) continue;
    uint32_t code = next[length]++;
    code = (code & 0x5555) << 1 | (code >> 1 & 0x5555);
    code = (code & 0x3333) << 2 | (code >> 2 & 0x3333);
    code = (code & 0x0F0F) << 4 | (code >> 4 & 0x0F0F);
    code = (code & 0x00FF) << 8 | code >> 8;
    visit(symbol, code >> (16 - length), length);
  }
}

}  // namespace tamble::deflate
