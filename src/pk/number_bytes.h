#pragma once

// Unsigned big-endian numbers held as bytes, the form in which keys travel.

#include "framework/byte_buffer.h"

namespace tamble {

/// The number without its leading zero bytes.
constexpr ByteView SignificantBytes(ByteView number) {
  while (!number.empty() && number.front() == 0) number = number.subspan(1);
  return number;
}

/// Appends the number in exactly `width` bytes, or gives `tooLong` when it needs more.
Status AppendFixedWidth(ByteView number, size_t width, Status tooLong, ByteBufferBase& out);

/// Adds or drops leading zero bytes to reach `length`. A number that needs more stays whole, and an empty one empty.
Status FitLength(ByteBufferBase& number, size_t length);

}  // namespace tamble
