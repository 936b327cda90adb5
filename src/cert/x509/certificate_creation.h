#pragma once

#include "cert/x509/x509_certificate.h"

namespace tamble {

struct CertificateRequest {
  const KeyStore* subjectKey = nullptr;
  std::string_view subject;
  std::string_view serialHex;
  /// Counted from now.
  int32_t notBeforeDays = 0;
  int32_t notAfterDays = 0;
  /// Without an issuer, the subject's key signs.
  std::string_view issuer;
  const KeyStore* issuerKey = nullptr;
  const X509ExtensionList* extensions = nullptr;
  /// For an RSA signer. DSA signs with SHA-1, and ECDSA with the hash that suits its curve.
  std::string_view hashName;
};

/// A signed version 3 certificate. kCertificateNotFound without a key to sign with.
Status CreateCertificate(const CertificateRequest& request, X509Certificate& certificate);

/// A placeholder, "CN=pem_cert", that carries a bare key where a certificate is needed. It proves nothing: a public
/// key is signed for by a key that is thrown away.
Status MakeSelfSignedCertificate(const KeyStore& key, X509Certificate& certificate);

/// Empty for a curve that ECDSA does not use.
std::string_view EcdsaSignatureOidForCurve(CurveId curve);

}  // namespace tamble
