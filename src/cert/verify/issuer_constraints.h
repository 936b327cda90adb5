#pragma once

// What a certificate's extensions let its key sign (RFC 5280, 4.2.1.3 and 4.2.1.9). A malformed one allows nothing.
// `below` is the chain so far, from the leaf to the certificate that the issuer signed.

#include "cert/x509/x509_certificate.h"

namespace tamble {

/// It is a CA, its key usage (if it has one) includes signing certificates, its path length is kept, and it has no
/// critical extension that we do not follow.
bool MayIssue(const X509Certificate& issuer, const X509CertificateList& below);

/// Whether each critical extension is one that the verifier follows (RFC 5280, 4.2): the usages and constraints above,
/// the names, the key identifiers and any policy. Extended key usage counts, as neither path asks for a usage. Name and
/// policy constraints, among others, are not followed, so a certificate that makes them critical is not used.
bool FollowsCriticalExtensions(const X509Certificate& certificate);

/// The path length alone, which a certificate without basic constraints does not limit.
bool KeepsPathLength(const X509Certificate& issuer, const X509CertificateList& below);

}  // namespace tamble
