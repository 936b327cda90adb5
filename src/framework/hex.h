#pragma once

// Bytes written and read as hexadecimal digits, and the hex dump of traces.

#include "framework/byte_buffer.h"

namespace tamble {

/// Two lower-case digits for each byte.
Status AppendHex(ByteBufferBase& out, ByteView source);

/// Replaces each byte of the contents by its two digits.
Status HexEncodeInPlace(ByteBufferBase& buffer, bool lowerCase);

/// One byte for each pair of digits; a bad or incomplete pair gives 0xFF.
Status AppendFromHex(ByteBufferBase& out, std::string_view text);

/// Offset, digits and characters, 16 bytes to a line, with CR LF between the lines.
Status AppendHexDump(ByteBufferBase& out, ByteView source, std::string_view linePrefix = {});

}  // namespace tamble
