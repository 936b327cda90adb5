#pragma once

// Unsigned numbers as big-endian byte strings.

#include "framework/byte_buffer.h"
#include "pk/limbs.h"

namespace tamble {

/// Whether the two are equal but for leading zeros.
bool NumEqual(ByteView a, ByteView b);

/// `out`, which may hold `number`, becomes the same value in exactly `length` bytes. kInvalidEcKey if it does not fit.
Status FitToLength(ByteView number, size_t length, ByteBufferBase& out);

/// Appends the number in exactly `length` bytes. kEcNumberTooLong if it does not fit.
Status AppendNumber(ConstLimbs number, size_t length, ByteBufferBase& out);
/// The same in place of the contents.
Status FixedToBytes(ConstLimbs number, size_t length, ByteBufferBase& out);

}  // namespace tamble
