#pragma once

// International host names in the ASCII form that DNS and the wire carry.

#include "framework/byte_buffer.h"

namespace tamble {

/// Appends the ASCII form of a UTF-8 host name: each label that is not ASCII becomes "xn--" and its Punycode.
/// There is no case folding or other preparation. Malformed UTF-8 is kCharsetConversionFailed, and a form longer than
/// DNS carries (253 octets, and a final dot) kFailed.
Status AppendIdnHost(ByteBufferBase& out, std::string_view host);

}  // namespace tamble
