#pragma once

// Views of raw bytes, and integers in either byte order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "framework/memory.h"

namespace tamble {

using ByteView = std::span<const uint8_t>;
using MutableByteView = std::span<uint8_t>;

inline ByteView AsBytes(std::string_view text) { return {reinterpret_cast<const uint8_t*>(text.data()), text.size()}; }
inline std::string_view AsText(ByteView bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

/// Not for secrets: it stops at the first difference.
constexpr bool EqualBytes(ByteView a, ByteView b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

constexpr bool IsAsciiBytes(ByteView bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t byte) { return byte < 0x80; });
}
constexpr bool HasNonAsciiByte(ByteView bytes) { return !IsAsciiBytes(bytes); }

/// The index of the first occurrence of `pattern`, or kNotFound.
inline size_t FindBytePattern(ByteView bytes, ByteView pattern) { return AsText(bytes).find(AsText(pattern)); }

constexpr void ReplaceByte(MutableByteView bytes, uint8_t from, uint8_t to) {
  std::replace(bytes.begin(), bytes.end(), from, to);
}

constexpr void ReverseBytes(MutableByteView bytes) { std::reverse(bytes.begin(), bytes.end()); }

// Integers as wide as the view. A wider view keeps the low 64 bits on loading and is filled with zeros on storing.

constexpr uint64_t LoadBE(ByteView bytes) {
  uint64_t value = 0;
  for (const uint8_t byte : bytes) value = value << 8 | byte;
  return value;
}

constexpr uint64_t LoadLE(ByteView bytes) {
  uint64_t value = 0;
  for (size_t i = bytes.size(); i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

constexpr void StoreBE(uint64_t value, MutableByteView bytes) {
  for (size_t i = bytes.size(); i-- > 0; value >>= 8) bytes[i] = static_cast<uint8_t>(value);
}

constexpr void StoreLE(uint64_t value, MutableByteView bytes) {
  for (size_t i = 0; i < bytes.size(); ++i, value >>= 8) bytes[i] = static_cast<uint8_t>(value);
}

// Whole words for inner loops over blocks of a known size; each compiles to one move. Parsers use ByteReader instead.

constexpr uint32_t LoadBE32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
constexpr uint32_t LoadLE32(const uint8_t* p) {
  return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}
constexpr uint64_t LoadBE64(const uint8_t* p) { return uint64_t{LoadBE32(p)} << 32 | LoadBE32(p + 4); }
constexpr uint64_t LoadLE64(const uint8_t* p) { return uint64_t{LoadLE32(p + 4)} << 32 | LoadLE32(p); }

constexpr void StoreLE32(uint32_t value, uint8_t* p) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
}
constexpr void StoreBE32(uint32_t value, uint8_t* p) { StoreLE32(__builtin_bswap32(value), p); }
constexpr void StoreLE64(uint64_t value, uint8_t* p) {
  StoreLE32(static_cast<uint32_t>(value), p);
  StoreLE32(static_cast<uint32_t>(value >> 32), p + 4);
}
constexpr void StoreBE64(uint64_t value, uint8_t* p) { StoreLE64(__builtin_bswap64(value), p); }

/// target[i] ^= source[i], as far as the shorter of the two reaches.
constexpr void XorBytes(MutableByteView target, ByteView source) {
  const size_t count = std::min(target.size(), source.size());
  size_t i = 0;
  for (; count - i >= 4; i += 4) StoreLE32(LoadLE32(&target[i]) ^ LoadLE32(&source[i]), &target[i]);
  for (; i < count; ++i) target[i] ^= source[i];
}

}  // namespace tamble
