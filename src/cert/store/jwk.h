#pragma once

#include "cert/x509/x509_certificate.h"

namespace tamble {

/// One JSON Web Key (RFC 7517), and the chain of its "x5c" member.
struct JwkSet {
  /// Each member is also an attribute, named by its JsonType and its name: "JWK_2_kty".
  KeyStore key;
  X509CertificateList certificates;
};

/// Fills a fresh record from an "RSA", "EC" or "OKP" key. kStoreNotOpened for any other complete JSON document, which
/// deliberately includes a set of keys.
Status ReadJwk(JwkSet& set, std::string_view text);

}  // namespace tamble
