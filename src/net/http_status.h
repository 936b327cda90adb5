#pragma once

#include "framework/status.h"

namespace tamble {

/// A status other than 2xx, a head that is too large, a length that cannot be believed, a redirect that cannot be
/// followed, or undecodable content.
inline constexpr Status kHttpProtocolError{151};
inline constexpr Status kHttpNoServer{152};
/// Of the URL, or of the proxy's authentication.
inline constexpr Status kHttpInvalidScheme{153};
inline constexpr Status kHttpInvalidCookieIndex{156};
inline constexpr Status kHttpProxyAuthenticationFailed{157};
inline constexpr Status kHttp2Unavailable{161};
inline constexpr Status kHttpChunkedEncodingError{164};
inline constexpr Status kHttpResponseIncomplete{165};
inline constexpr Status kHttpInvalidVersion{202};
inline constexpr Status kHttpCannotOpenFile{302};
inline constexpr Status kHttpTooManyRedirects{310};
/// The connection ended before a status line came. It is the socket code for "not connected".
inline constexpr Status kHttpNoResponse{10057};

}  // namespace tamble
