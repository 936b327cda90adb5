#pragma once

// Authentication tokens as text for a trace. A dump ends at the first length that is wrong, and never fails.

#include "framework/byte_buffer.h"

namespace tamble {

/// What a trace shows in place of a secret.
inline constexpr std::string_view kTraceMask = "******";

enum class TokenOrigin : uint8_t { kPeer, kOwn };

/// A token of any kind, and then its Base64. That is masked for our own tokens, the first NTLM message excepted.
void NtlmTokenDump(ByteView token, TokenOrigin origin, ByteBufferBase& trace);

/// A token in the frame of RFC 2743, 3.1, of which only SPNEGO is looked into.
void GssTokenDump(ByteView token, ByteBufferBase& trace);

}  // namespace tamble
