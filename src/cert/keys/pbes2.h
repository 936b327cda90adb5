#pragma once

// The parameters of PBES2 with PBKDF2 (RFC 8018, A.2 and A.4).

#include "cert/der/der_writer.h"
#include "cert/keys/password_encryption.h"

namespace tamble {

inline constexpr std::string_view kPbkdf2Sha1 = "HMAC-SHA1";
inline constexpr std::string_view kPbkdf2Sha256 = "HMAC-SHA256";

/// The cipher name for triple DES, AES-128 or AES-256 in CBC mode; else empty.
std::string_view Pbes2CipherName(std::string_view oid);

/// Fills all but the password; salt and IV view `parameters`. kStoreNotOpened for an algorithm that we do not have.
Status ReadPbes2Parameters(ByteView parameters, PemEncryption& encryption);

/// The whole AlgorithmIdentifier, with HMAC-SHA256.
Status WritePbes2Algorithm(std::string_view cipherOid, const PemEncryption& encryption, DerWriter& writer);

}  // namespace tamble
