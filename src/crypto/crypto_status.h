#pragma once

// The status codes of hashes, ciphers and key derivation. Beside these, the status of a failed Windows cryptography
// function is passed on as it is.

#include "framework/status.h"

namespace tamble {

/// The platform lacks the algorithm, a library or an entry point; also, no system generator gave random bytes.
inline constexpr Status kPlatformUnavailable{StatusArea::kCrypto, 600};
inline constexpr Status kPlatformBadKeyLength{StatusArea::kCrypto, 601};
/// Of the IV or of the data.
inline constexpr Status kPlatformBadLength{StatusArea::kCrypto, 602};
/// Or a bad padding.
inline constexpr Status kPlatformBadMode{StatusArea::kCrypto, 604};

inline constexpr Status kGcmDecryptionLimit{StatusArea::kCrypto, 1001};
inline constexpr Status kUnknownAlgorithm{StatusArea::kCrypto, 2001};
/// Or a bad padding.
inline constexpr Status kBadCipherMode{StatusArea::kCrypto, 2002};
inline constexpr Status kPartialBlock{StatusArea::kCrypto, 2003};
inline constexpr Status kBadCipherPadding{StatusArea::kCrypto, 2004};
inline constexpr Status kBadCipherKeyLength{StatusArea::kCrypto, 2005};
/// Or a bad block length.
inline constexpr Status kBadIvLength{StatusArea::kCrypto, 2006};
inline constexpr Status kTooShortForStealing{StatusArea::kCrypto, 2007};
inline constexpr Status kMissingTag{StatusArea::kCrypto, 2008};
inline constexpr Status kBadTagLength{StatusArea::kCrypto, 2009};
inline constexpr Status kTagMismatch{StatusArea::kCrypto, 2010};
inline constexpr Status kGcmEncryptionLimit{StatusArea::kCrypto, 2011};

inline constexpr Status kBadNonceLength{StatusArea::kCrypto, 3000};
inline constexpr Status kBadStreamKeyLength{StatusArea::kCrypto, 3001};
inline constexpr Status kBadRoundCount{StatusArea::kCrypto, 3002};

// Key derivation gives numbers of the ciphers' with meanings of its own.

/// An unknown digest name, or a cost that a key derivation cannot work with.
inline constexpr Status kBadKdfParameter{StatusArea::kKeyDerivation, 3001};
/// A cost above its ceiling. The readers that meet it give their format's failure with kKdfCostTooHighText.
inline constexpr Status kKdfCostTooHigh{StatusArea::kKeyDerivation, 3003};

/// The chosen provider does not offer the algorithm or mode.
inline constexpr Status kNotOfferedByProvider{StatusArea::kCrypto, 9998};
inline constexpr Status kRefusedInFipsMode{StatusArea::kCrypto, 9999};

}  // namespace tamble
