#pragma once

// What a certificate's extensions let its key sign (RFC 5280, 4.2.1.3 and 4.2.1.9). A malformed one allows nothing.
// `below` is the chain so far, from the leaf to the certificate that the issuer signed.

#include "cert/x509/x509_certificate.h"

namespace tamble {

/// It is a CA, its key usage (if it has one) includes signing certificates, and its path length is kept.
bool MayIssue(const X509Certificate& issuer, const X509CertificateList& below);

/// The path length alone, which a certificate without basic constraints does not limit.
bool KeepsPathLength(const X509Certificate& issuer, const X509CertificateList& below);

}  // namespace tamble
