#pragma once

// Punycode of RFC 3492: a label of Unicode characters in the letters, digits and hyphen of a host name.

#include "framework/byte_buffer.h"

namespace tamble {

/// Appends the encoding without its "xn--" prefix; kFailed when its counter overflows.
Status AppendPunycode(ByteBufferBase& out, std::span<const char32_t> label);

}  // namespace tamble
