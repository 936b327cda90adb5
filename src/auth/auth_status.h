#pragma once

// The codes of Digest and of the system's security provider. An NTLM Challenge that cannot be answered is kFailed.

#include "framework/status.h"

namespace tamble {

inline constexpr Status kDigestRefused{1};
inline constexpr Status kSecurityLibraryMissing{270};
inline constexpr Status kCredentialsNotAcquired{880};
inline constexpr Status kTokenNotConsumed{881};
inline constexpr Status kContextNotInitialized{882};
inline constexpr Status kTokenTooLarge{883};

}  // namespace tamble
