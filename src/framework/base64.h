#pragma once

// Telling Base64 text from binary data. Encoding and decoding are members of ByteBuffer.

#include "framework/byte_buffer.h"

namespace tamble {

/// Whether the text is one or more whole Base64 groups, with white space allowed anywhere but inside the padding.
bool IsBase64Text(std::string_view text);

/// Decodes `source` into `out` if `isText` is set and every byte could be part of Base64 text. Otherwise it clears
/// `isText` and leaves `out` alone.
Status Base64DecodeIfText(ByteView source, bool& isText, ByteBufferBase& out);

}  // namespace tamble
