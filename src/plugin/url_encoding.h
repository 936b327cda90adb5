#pragma once

#include "framework/byte_buffer.h"

namespace tamble {

/// Appends the percent-encoded text. Where the ANSI code page is 936, Chinese text is encoded in its UTF-8 form.
Status UrlEncodeText(std::string_view text, uint32_t ansiCodePage, ByteBufferBase& out);

}  // namespace tamble
