#pragma once

#include "cert/x509/x509_certificate.h"

namespace tamble {

/// A certificate with attributes under a second signature (PKCS #6).
struct ExtendedCertificate {
  int32_t version = 0;
  X509Certificate certificate;
  /// The value of each is its whole SET.
  X509ExtensionList attributes;
  /// Deliberately the content octets of the identifier and of the parameters, not dotted text and a whole element.
  AlgorithmIdentifier signatureAlgorithm;
  /// With its count of unused bits.
  ByteBuffer signature;
};

/// One entry of a certificate set (RFC 5652, 10.2.2). At most one of the two is set.
struct CmsCertificateChoice {
  /// The plain certificate, or the one inside the extended certificate; null for any other choice.
  const X509Certificate* Certificate() const { return extended ? &extended->certificate : certificate.get(); }

  std::unique_ptr<X509Certificate> certificate;
  std::unique_ptr<ExtendedCertificate> extended;
};

using CmsCertificateChoiceList = ObjectArray<CmsCertificateChoice>;

// Each fills a fresh record, which is not to be used after a failure.

/// Any other choice, such as an attribute certificate, succeeds and fills nothing.
Status ParseCertificateChoice(ByteView element, CmsCertificateChoice& choice);
Status ParseExtendedCertificate(ByteView element, ExtendedCertificate& extended);
Status ParseExtendedCertificateInfo(ByteView element, ExtendedCertificate& extended);

}  // namespace tamble
