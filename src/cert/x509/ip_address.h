#pragma once

#include "framework/byte_buffer.h"

namespace tamble {

inline constexpr size_t kIpv4AddressSize = 4;

/// Whether a host without a colon is written as a number: its last label, before a final dot, is decimal, or hex after
/// "0x". Readers of addresses differ on such texts ("010" is octal to some, and "127.1" is 127.0.0.1), so one is an
/// address only in the form of IsIpv4Address, and names nothing otherwise.
bool IsNumericHost(std::string_view host);

/// Exactly four decimal numbers from 0 to 255, without leading zeros, with dots between them (RFC 3986, 3.2.2).
bool IsIpv4Address(std::string_view text);

/// The 4 bytes of an address in the form of IsIpv4Address, or the 16 of an IPv6 address (RFC 4291, 2.2), which may be
/// in brackets and have a zone. kFailed for any other text.
Status ParseIpLiteral(std::string_view text, ByteBufferBase& address);

}  // namespace tamble
