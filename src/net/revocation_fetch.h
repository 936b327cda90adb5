#pragma once

#include "framework/byte_buffer.h"

namespace tamble {

/// The RevocationFetch of the transports. It blocks, on an HTTP component of its own, so net/http/ defines it.
Status FetchRevocationData(std::string_view url, std::string_view contentType, ByteView body, ByteBuffer& answer);

}  // namespace tamble
