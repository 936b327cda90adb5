#pragma once

// Whether a certificate has been revoked, by CRL (crl_check.cpp) and by OCSP (ocsp_check.cpp). Nothing is cached.
//
// `chain` goes from the certificate to its root, and its keys check the answers. Addresses are fetched only from its
// first `trustedCount` elements. A check that cannot be made passes unless it is `strict`. A failure comes with a
// `message`.

#include "cert/verify/verify_status.h"
#include "cert/x509/x509_certificate.h"

namespace tamble {

/// Posts `body`, or without one gets the URL. Anything but a 2xx answer is a failure.
using RevocationFetch = Status (*)(std::string_view url, std::string_view contentType, ByteView body,
                                   ByteBuffer& answer);

// Bits of the revocation flags: CheckCRL in the lowest two and CheckOCSP in the next two.
inline constexpr uint32_t kCheckCrl = 1;
inline constexpr uint32_t kCheckCrlStrictly = 2;
inline constexpr uint32_t kCheckOcsp = 4;
inline constexpr uint32_t kCheckOcspStrictly = 8;

/// OCSP for the first certificate, then the CRLs of all the trusted ones, as far as the flags ask for them.
Status CheckRevocation(const X509CertificateList& chain, size_t trustedCount, uint32_t flags, RevocationFetch fetch,
                       ByteBuffer& message);

/// What the single checks work with.
struct RevocationCheck {
  /// The outcome when a fetch has failed with `cause`, or there was nothing to fetch.
  Status Inconclusive(TextPieces text, Status cause = kFailed) const {
    return strict || cause == kOutOfMemory ? Refuse(kRevocationCheckFailed, text) : kOk;
  }
  Status Refuse(Status status, TextPieces text) const {
    message.AssignAll(text).Ignore();
    return status;
  }

  const X509CertificateList& chain;
  RevocationFetch fetch;
  bool strict;
  ByteBuffer& message;
};

/// Every HTTP distribution point, up to the first that gives no CRL of the certificate's issuer.
Status CheckCrl(const X509Certificate& certificate, const RevocationCheck& check);
/// Strictness concerns the first certificate only.
Status CheckCrlChain(RevocationCheck check, size_t trustedCount);
Status CheckOcsp(const X509Certificate& certificate, const RevocationCheck& check);

}  // namespace tamble
