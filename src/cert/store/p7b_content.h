#pragma once

#include "cert/x509/x509_certificate.h"

namespace tamble {

/// The certificates that a PKCS #7 SignedData carries.
struct P7bContent {
  /// Puts each certificate before the one that issued it, going by names alone. Unrelated ones keep their order.
  Status OrderByIssuer();

  X509CertificateList certificates;
};

/// kDerBadContent for another type of content, and for a SignedData without a certificate.
Status ReadP7b(ByteView bytes, P7bContent& p7b);

}  // namespace tamble
