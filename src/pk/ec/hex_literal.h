#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "framework/bytes.h"

namespace tamble {

/// The bytes that a text of upper-case hexadecimal digits stands for, decoded by the compiler.
template <size_t kTextSize>
struct HexLiteral {
  static_assert(kTextSize % 2 == 1, "two digits for each byte");

  consteval HexLiteral(const char (&text)[kTextSize]) {
    for (size_t i = 0; i + 1 < kTextSize; ++i) {
      const int digit = text[i] <= '9' ? text[i] - '0' : text[i] - 'A' + 10;
      bytes[i / 2] = static_cast<uint8_t>(bytes[i / 2] << 4 | digit);
    }
  }

  std::array<uint8_t, kTextSize / 2> bytes{};
};

/// "01FF"_bytes is a view of constant data, so that long numbers can be written as their standards print them.
template <HexLiteral kLiteral>
constexpr ByteView operator""_bytes() {
  return kLiteral.bytes;
}

}  // namespace tamble
