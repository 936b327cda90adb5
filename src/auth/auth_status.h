#pragma once

// The codes of Digest and of the system's security provider. An NTLM Challenge that cannot be answered is kFailed.

#include "framework/status.h"

namespace tamble {

inline constexpr Status kDigestRefused{StatusArea::kAuth, 1};
inline constexpr Status kSecurityLibraryMissing{StatusArea::kAuth, 270};
inline constexpr Status kCredentialsNotAcquired{StatusArea::kAuth, 880};
inline constexpr Status kTokenNotConsumed{StatusArea::kAuth, 881};
inline constexpr Status kContextNotInitialized{StatusArea::kAuth, 882};
inline constexpr Status kTokenTooLarge{StatusArea::kAuth, 883};

}  // namespace tamble
