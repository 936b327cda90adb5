#pragma once

#include "cert/x509/x509_certificate.h"

namespace tamble {

inline constexpr std::string_view kSecurityKeyLabel = "SECURITY KEY";

/// Describes a key that stays on a PKCS #11 token. Nothing here loads the token's library.
struct SecurityKeyCertificate {
  /// The public key. Its attributes are the properties, from "PKCS11_DLL_PATH" to "PKCS11_CERT_SUBJECT".
  KeyStore key;
  /// One, or none when the block holds a bare public key.
  X509CertificateList certificates;
};

/// Fills a fresh record from a line with the library's path and a "SECURITY KEY" block. kInvalidStore for a single
/// line, and for a block with too few properties.
Status ReadSecurityKeyBlock(SecurityKeyCertificate& token, std::string_view text);

}  // namespace tamble
