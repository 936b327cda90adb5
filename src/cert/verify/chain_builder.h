#pragma once

// Linking certificates to their issuers. Names only find a candidate; it is the signature that makes the link.

#include "cert/verify/verify_status.h"
#include "cert/x509/x509_certificate.h"

namespace tamble {

/// Replaces `chain` with the leaf and, for as long as there is one, the first certificate of the pool that signed the
/// last and was entitled to: it is a CA (see MayIssue), or a root of version 1 or 2 without extensions. Being in
/// `trusted` entitles nothing; the building stops there. Whether the chain is valid now or trusted is for the caller to
/// ask.
Status BuildCertificateChain(const X509Certificate& leaf, const X509CertificateList& pool,
                             const X509CertificateList& trusted, X509CertificateList& chain);

/// kOk only when the issuer's key verifies the certificate's signature. kUnsupportedIssuerKey for a key of an unknown
/// algorithm, or with an exponent so long that the check would stall.
Status VerifyIssuedSignature(const X509Certificate& certificate, const X509Certificate& issuer);
Status VerifyCertificateDer(ByteView certificate, ByteView issuer);

/// The first candidate that has the name of the certificate's issuer, in any case, and signed it; or null.
const X509Certificate* FindIssuer(const X509Certificate& certificate, const X509CertificateList& candidates);

inline bool IsSelfIssued(const X509Certificate& certificate) {
  return certificate.tbs.subject.Equals(certificate.tbs.issuer);
}

/// Whether the list holds these very bytes.
bool ContainsCertificate(const X509CertificateList& list, const X509Certificate& certificate);

/// -1 before the period, 1 after it, else 0. Both times are in kCertificateTimeFormat.
int CheckValidityNow(std::string_view notBefore, std::string_view notAfter);
inline bool IsValidNow(const X509Certificate& certificate) {
  return CheckValidityNow(certificate.tbs.notBefore.Text(), certificate.tbs.notAfter.Text()) == 0;
}

/// Each entry must be one certificate in DER.
Status AppendDecodedCertificates(const PackedStringList& encoded, X509CertificateList& certificates);

}  // namespace tamble
