#pragma once

// What a certificate's extensions let its key do (RFC 5280, 4.2.1.3, 4.2.1.9 and 4.2.1.12). A malformed one allows
// nothing. `below` is the chain so far, from the leaf to the certificate that the issuer signed.

#include "cert/x509/x509_certificate.h"

namespace tamble {

/// It is a CA, its key usage (if it has one) includes signing certificates, and it has its path length kept.
bool MayIssue(const X509Certificate& issuer, const X509CertificateList& below);

/// The path length alone, which a certificate without basic constraints does not limit. The first `count` of `chain`
/// lie below the issuer.
bool KeepsPathLength(const X509Certificate& issuer, const X509CertificateList& chain, size_t count);

/// Whether the certificate's extended key usage, if it has one, lists the purpose or anyExtendedKeyUsage (RFC 5280,
/// 4.2.1.12). One that is malformed allows nothing.
bool AllowsPurpose(const X509Certificate& certificate, std::string_view purpose);

}  // namespace tamble
