#pragma once

#include "framework/status.h"

namespace tamble {

// What we refuse has the protocol's own error code (RFC 7540, 7).

inline constexpr Status kHttp2ProtocolError{StatusArea::kHttp, 1};
inline constexpr Status kHttp2FlowControlError{StatusArea::kHttp, 3};
inline constexpr Status kHttp2FrameSizeError{StatusArea::kHttp, 6};
inline constexpr Status kHttp2CompressionError{StatusArea::kHttp, 9};
/// The server asks for more than a client should give.
inline constexpr Status kHttp2EnhanceYourCalm{StatusArea::kHttp, 11};

/// The server has reset the stream with an error. The connection is still good.
inline constexpr Status kHttp2StreamReset{StatusArea::kHttp, 162};
/// The server is going away without having processed the request, which may be sent again on a new connection.
inline constexpr Status kHttp2RequestRefused{StatusArea::kHttp, 163};

}  // namespace tamble
