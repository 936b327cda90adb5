#pragma once

#include "framework/status.h"

namespace tamble {

/// A status other than 2xx, a head that is too large, a length that cannot be believed, a redirect that cannot be
/// followed, or undecodable content.
inline constexpr Status kHttpProtocolError{StatusArea::kHttp, 151};
inline constexpr Status kHttpNoServer{StatusArea::kHttp, 152};
/// Of the URL, or of the proxy's authentication.
inline constexpr Status kHttpInvalidScheme{StatusArea::kHttp, 153};
inline constexpr Status kHttpInvalidCookieIndex{StatusArea::kHttp, 156};
inline constexpr Status kHttpProxyAuthenticationFailed{StatusArea::kHttp, 157};
inline constexpr Status kHttp2Unavailable{StatusArea::kHttp, 161};
inline constexpr Status kHttpChunkedEncodingError{StatusArea::kHttp, 164};
inline constexpr Status kHttpResponseIncomplete{StatusArea::kHttp, 165};
inline constexpr Status kHttpInvalidVersion{StatusArea::kHttp, 202};
inline constexpr Status kHttpCannotOpenFile{StatusArea::kHttp, 302};
inline constexpr Status kHttpTooManyRedirects{StatusArea::kHttp, 310};
/// The connection ended before a status line came. It is the socket code for "not connected".
inline constexpr Status kHttpNoResponse{StatusArea::kHttp, 10057};

}  // namespace tamble
