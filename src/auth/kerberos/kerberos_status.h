#pragma once

// The status codes of Kerberos. Beside these, it passes on those of DER, of the ciphers and of the sockets.

#include "framework/status.h"

namespace tamble {

/// A reply that does not answer the request.
inline constexpr Status kKdcBadReply{StatusArea::kKerberos, 1};
/// A setting, a file or a message that cannot be used; the text says which.
inline constexpr Status kKerberosInvalid{StatusArea::kKerberos, 202};
inline constexpr Status kGssNotSupported{StatusArea::kKerberos, 702};
inline constexpr Status kKerberosBusy{StatusArea::kKerberos, 950};
inline constexpr Status kKerberosBadUser{StatusArea::kKerberos, 951};
/// The KDC answered with a KRB-ERROR.
inline constexpr Status kKdcError{StatusArea::kKerberos, 952};
/// A failed check of a cipher text or of a token; also, no encryption type in common with the KDC.
inline constexpr Status kKerberosIntegrity{StatusArea::kKerberos, 953};
inline constexpr Status kUnsupportedEncType{StatusArea::kKerberos, 954};

inline constexpr const char* kErrorResponseText = "Error response";

}  // namespace tamble
