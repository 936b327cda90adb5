#pragma once

#include "framework/byte_buffer.h"

namespace tamble {

inline constexpr size_t kIpv4AddressSize = 4;

/// The 4 bytes of a dotted IPv4 address, or the 16 of an IPv6 address (RFC 4291, 2.2), which may be in brackets and
/// have a zone. kFailed for any other text.
Status ParseIpLiteral(std::string_view text, ByteBufferBase& address);

}  // namespace tamble
