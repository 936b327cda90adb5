#pragma once

// The status codes of certificates, keys and stores.

#include "framework/status.h"

namespace tamble {

inline constexpr Status kNoKey{144};
/// A store type or a key block that does not fit the operation.
inline constexpr Status kInvalidStore{202};
inline constexpr Status kStoreNotOpened{271};
inline constexpr Status kCertificateNotFound{272};
/// A PuTTY, SSH or XML key that cannot be read, or not with that password.
inline constexpr Status kBadKeyFile{280};
inline constexpr Status kCertificateNotEncoded{282};
inline constexpr Status kNoPrivateKey{290};
/// A length, an identifier or a closing that the DER writer cannot produce.
inline constexpr Status kDerWriteFailed{445};
/// Something inside an element is malformed, or has the wrong tag.
inline constexpr Status kDerBadContent{446};
/// The element itself is malformed or missing.
inline constexpr Status kDerBadElement{447};
inline constexpr Status kWrongPassword{500};
inline constexpr Status kBadKeyFormat{1424};

}  // namespace tamble
