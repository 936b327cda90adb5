#pragma once

// Unsigned big-endian numbers held as bytes, the form in which keys travel.

#include <bit>

#include "framework/byte_buffer.h"

namespace tamble {

/// The number without its leading zero bytes.
constexpr ByteView SignificantBytes(ByteView number) {
  while (!number.empty() && number.front() == 0) number = number.subspan(1);
  return number;
}

constexpr size_t SignificantBits(ByteView number) {
  number = SignificantBytes(number);
  return number.empty() ? 0 : 8 * number.size() - std::countl_zero(number.front());
}

/// The longest number of RSA, DSA or Diffie-Hellman that is worked with. A peer chooses these numbers, and the time of
/// an operation grows with the cube of their length.
inline constexpr size_t kMaxModulusBits = 16384;

/// kBadKeySize when one of them has more than kMaxModulusBits.
Status CheckNumberLengths(std::initializer_list<ByteView> numbers);

/// Appends the number in exactly `width` bytes, or gives `tooLong` when it needs more.
Status AppendFixedWidth(ByteView number, size_t width, Status tooLong, ByteBufferBase& out);

/// Adds or drops leading zero bytes to reach `length`. A number that needs more stays whole, and an empty one empty.
Status FitLength(ByteBufferBase& number, size_t length);

}  // namespace tamble
