#pragma once

// The status codes of hashes, ciphers and key derivation. Some numbers have two meanings; callers rely on them. Beside
// these, the status of a failed Windows cryptography function is passed on as it is.

#include "framework/status.h"

namespace tamble {

/// The platform lacks the algorithm, a library or an entry point; also, no system generator gave random bytes.
inline constexpr Status kPlatformUnavailable{600};
inline constexpr Status kPlatformBadKeyLength{601};
/// Of the IV or of the data.
inline constexpr Status kPlatformBadLength{602};
/// Or a bad padding.
inline constexpr Status kPlatformBadMode{604};

inline constexpr Status kGcmDecryptionLimit{1001};
inline constexpr Status kUnknownAlgorithm{2001};
/// Or a bad padding.
inline constexpr Status kBadCipherMode{2002};
inline constexpr Status kPartialBlock{2003};
inline constexpr Status kBadCipherPadding{2004};
inline constexpr Status kBadCipherKeyLength{2005};
/// Or a bad block length.
inline constexpr Status kBadIvLength{2006};
inline constexpr Status kTooShortForStealing{2007};
inline constexpr Status kMissingTag{2008};
inline constexpr Status kBadTagLength{2009};
inline constexpr Status kTagMismatch{2010};
inline constexpr Status kGcmEncryptionLimit{2011};

inline constexpr Status kBadNonceLength{3000};
inline constexpr Status kBadStreamKeyLength{3001};
/// An unknown digest name, or a cost that a key derivation cannot work with.
inline constexpr Status kBadKdfParameter{3001};
inline constexpr Status kBadRoundCount{3002};

/// The chosen provider does not offer the algorithm or mode.
inline constexpr Status kNotOfferedByProvider{9998};
inline constexpr Status kRefusedInFipsMode{9999};

}  // namespace tamble
