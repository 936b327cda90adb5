#pragma once

#include "framework/byte_buffer.h"

namespace tamble {

/// The crc32 checksum of RFC 3961, 6.1.3: a CRC-32 that starts from 0 and is not complemented. Its four bytes, least
/// significant first, replace the contents of `out`.
Status KerberosCrc32(ByteView data, ByteBufferBase& out);

}  // namespace tamble
