#pragma once

// The status codes of certificates, keys and stores.

#include "framework/status.h"

namespace tamble {

inline constexpr Status kNoKey{StatusArea::kCertificates, 144};
/// A store type or a key block that does not fit the operation.
inline constexpr Status kInvalidStore{StatusArea::kCertificates, 202};
inline constexpr Status kStoreNotOpened{StatusArea::kCertificates, 271};
inline constexpr Status kCertificateNotFound{StatusArea::kCertificates, 272};
/// A PuTTY, SSH or XML key that cannot be read, or not with that password.
inline constexpr Status kBadKeyFile{StatusArea::kCertificates, 280};
inline constexpr Status kCertificateNotEncoded{StatusArea::kCertificates, 282};
inline constexpr Status kNoPrivateKey{StatusArea::kCertificates, 290};
/// A length, an identifier or a closing that the DER writer cannot produce.
inline constexpr Status kDerWriteFailed{StatusArea::kCertificates, 445};
/// Something inside an element is malformed, or has the wrong tag.
inline constexpr Status kDerBadContent{StatusArea::kCertificates, 446};
/// The element itself is malformed or missing.
inline constexpr Status kDerBadElement{StatusArea::kCertificates, 447};
inline constexpr Status kWrongPassword{StatusArea::kCertificates, 500};
inline constexpr Status kBadKeyFormat{StatusArea::kCertificates, 1424};
/// An RSA or DSA key of a chain has fewer than kShortestChainKeyBits: it could be factored, or its logarithm found.
inline constexpr Status kKeyTooShort{StatusArea::kCertificates, 1425};

}  // namespace tamble
