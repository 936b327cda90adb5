#pragma once

// What every unit test includes: doctest, and short ways to write and compare bytes.

#include <doctest.h>

#include <ostream>
#include <string>
#include <vector>

#include "framework/byte_buffer.h"
#include "framework/hex.h"

#define CHECK_OK(...) CHECK_EQ((__VA_ARGS__), ::tamble::kOk)
#define REQUIRE_OK(...) REQUIRE_EQ((__VA_ARGS__), ::tamble::kOk)

namespace tamble {

/// The number, and the area where it is not the system's, so that codes that share a number are told apart.
inline doctest::String toString(Status status) {
  doctest::String text = doctest::toString(status.Code());
  if (status.Area() != StatusArea::kSystem)
    text += " (area " + doctest::toString(static_cast<int>(status.Area())) + ")";
  return text;
}

/// The bytes that the hex digits spell. Anything else between them, such as blanks, is skipped.
inline std::vector<uint8_t> FromHex(std::string_view text) {
  std::vector<uint8_t> bytes;
  bool high = true;
  for (const char c : text) {
    if (!IsHexDigit(c)) continue;
    if (high) bytes.push_back(0);
    bytes.back() |= HexDigitValue(c) << (high ? 4 : 0);
    high = !high;
  }
  return bytes;
}

/// Lower-case hex digits, so that a failed comparison of bytes can be read.
inline std::string ToHex(ByteView bytes) {
  ByteBuffer text;
  REQUIRE_OK(AppendHex(text, bytes));
  return std::string(text.Text());
}

inline ByteBuffer BufferOf(ByteView bytes) {
  ByteBuffer buffer;
  REQUIRE_OK(buffer.Assign(bytes));
  return buffer;
}
inline ByteBuffer BufferOf(std::string_view text) { return BufferOf(AsBytes(text)); }

/// Gives a variable, such as a process-wide setting, another value until the end of the scope.
template <class T>
class ScopedValue {
 public:
  ScopedValue(T& variable, std::type_identity_t<T> value)
      : variable(variable), before(std::exchange(variable, std::move(value))) {}
  ScopedValue(const ScopedValue&) = delete;
  ~ScopedValue() { variable = std::move(before); }

 private:
  T& variable;
  T before;
};

}  // namespace tamble
