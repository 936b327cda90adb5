#pragma once

#include "framework/status.h"

namespace tamble {

// What we refuse has the protocol's own error code (RFC 7540, 7).

inline constexpr Status kHttp2ProtocolError{1};
inline constexpr Status kHttp2FlowControlError{3};
inline constexpr Status kHttp2FrameSizeError{6};
inline constexpr Status kHttp2CompressionError{9};
/// The server asks for more than a client should give.
inline constexpr Status kHttp2EnhanceYourCalm{11};

/// The server has reset the stream with an error. The connection is still good.
inline constexpr Status kHttp2StreamReset{162};

}  // namespace tamble
