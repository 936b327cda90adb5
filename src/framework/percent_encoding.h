#pragma once

// Percent encoding of texts in URLs and form bodies.

#include "framework/byte_buffer.h"

namespace tamble {

/// Percent-encodes all but the ASCII letters, the digits and the characters of `alsoKept`, with upper-case digits.
Status AppendUrlEncoded(ByteBufferBase& out, std::string_view text, std::string_view alsoKept);

}  // namespace tamble
