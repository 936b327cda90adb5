#pragma once

// What keeps passwords and credentials out of log lines.

#include "framework/byte_buffer.h"

namespace tamble {

inline constexpr std::string_view kMask = "******";

/// The mask for a password that is set, else nothing.
inline std::string_view MaskedPassword(std::string_view password) { return password.empty() ? "" : kMask; }

/// Appends the URL with the mask in place of its password.
Status AppendMaskedUrl(std::string_view url, ByteBufferBase& out);

/// Appends header lines with the mask in place of the credentials of Authorization and Proxy-Authorization lines and
/// of the passwords in Location and Referer lines. The name of a scheme that we speak ourselves stays.
Status AppendMaskedHeaders(std::string_view lines, ByteBufferBase& out);

/// Appends the bytes with "0x" and its value for each control character other than CR and LF and each byte above 127.
Status AppendPrintable(ByteView bytes, ByteBufferBase& out);

}  // namespace tamble
