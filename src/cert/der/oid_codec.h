#pragma once

// Object identifiers between dotted decimal text and their content octets (X.690, 8.19). An arc may have any size:
// 2.25.<uuid> occurs in certificates, and an arc that wrapped round could pass for another.

#include "framework/byte_buffer.h"

namespace tamble {

/// kDerBadContent when there is no subidentifier, or one is padded, unfinished or longer than 256 bytes.
Status DecodeOidContent(ByteView content, ByteBufferBase& text);

/// Any character but a digit separates arcs. kDerWriteFailed for more than 256 bytes of content.
Status EncodeOidContent(std::string_view text, ByteBufferBase& content);

/// Whether the text is two or more decimal numbers with single dots between them.
bool IsDottedOid(std::string_view text);

}  // namespace tamble
