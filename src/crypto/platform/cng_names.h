#pragma once

// CNG's identifiers for the hashes and key derivations that callers name. Names match without regard to case.

#include <cstdint>
#include <string_view>

#include "framework/status.h"

namespace tamble {

/// For the hash of a signature, of OAEP or of PSS. No name means SHA-1. "RAW" and "MD5SHA1" are signed without a
/// DigestInfo, so their identifier is null. Any other name that CNG lacks is kNotOfferedByProvider.
Status CngHashAlgorithmName(std::string_view name, const wchar_t*& identifier);

/// The hash of a key agreement's derivation by its selector, 0 to 11; else empty.
const wchar_t* CngKdfHashName(int32_t selector);
/// "HASH", "HMAC", "TLS_PRF" and "TRUNCATE" for 0, 1, 2 and 99; else empty.
const wchar_t* CngKdfName(int32_t kind);

/// The hash of a PBKDF2 function such as "HMACSHA1"; SHA-256 for an unknown one.
const wchar_t* CngPrfHashName(std::string_view name);

}  // namespace tamble
