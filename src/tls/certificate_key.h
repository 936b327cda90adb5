#pragma once

// What the key of a certificate can do in a handshake.

#include "cert/certificate.h"
#include "tls/cipher_suite.h"

namespace tamble {

struct CertificateKey {
  /// kNone when there is no certificate.
  KeyType type = KeyType::kNone;
  /// For a key on a curve that has one.
  uint16_t group = 0;
  size_t rsaBits = 0;
};

CertificateKey DescribeKey(const Certificate& certificate);

/// Those of a TLS13SignatureAlgorithms value that the key can sign with in TLS 1.3, in the setting's order.
Status SignatureSchemesForCertificate(const CertificateKey& key, std::string_view setting, CodeList& schemes);

/// How we sign in TLS 1.2. An RSA key uses `prfHash`, and so does an EC key in a ServerKeyExchange.
uint16_t Tls12SchemeFor(const CertificateKey& key, TlsHash prfHash);

/// The hash and the padding behind a scheme. One that says nothing, as below TLS 1.2, goes by the type of the key.
SignatureScheme ResolveScheme(uint16_t scheme, const CertificateKey& key, TlsHash prfHash);

/// How the trace names a signature: "RSA_SHA256_PSS" and the like.
Status SignatureText(const Certificate& certificate, const SignatureScheme& scheme, ByteBuffer& out);

}  // namespace tamble
