#pragma once

// Conversions between code pages and UTF-16, through the system. Wide texts are UTF-16LE bytes; no terminator is
// converted or counted.

#include "framework/byte_buffer.h"

namespace tamble {

/// The system's ANSI code page.
inline constexpr uint32_t kAnsiCodePage = 0;
inline constexpr uint32_t kUtf8CodePage = 65001;

Status AssignFromWide(ByteBufferBase& out, ByteView wide, uint32_t codePage);
Status AssignWideFromMultiByte(ByteBufferBase& out, std::string_view text, uint32_t codePage);
Status AssignAnsiAsUtf8(ByteBufferBase& out, std::string_view text);
Status AppendAnsiAsUtf8(ByteBufferBase& out, std::string_view text);

}  // namespace tamble
