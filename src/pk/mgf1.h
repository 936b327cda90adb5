#pragma once

#include <initializer_list>
#include <string_view>

#include "framework/byte_buffer.h"

namespace tamble {

/// Replaces `digest` with the named hash of the pieces, one after the other.
Status HashPieces(std::string_view hashName, std::initializer_list<ByteView> pieces, ByteBuffer& digest);

/// XORs the mask that MGF1 generates from `seed` into `target` (RFC 8017, B.2.1).
Status Mgf1(ByteView seed, std::string_view hashName, MutableByteView target);

}  // namespace tamble
