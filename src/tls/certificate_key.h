#pragma once

// What the key of a certificate can do in a handshake: the one place that decides which signatures a key makes, and
// whether a client may encrypt to it, for both roles and every version.

#include "cert/certificate.h"
#include "tls/cipher_suite.h"

namespace tamble {

struct CertificateKey {
  /// kNone when there is no certificate.
  KeyType type = KeyType::kNone;
  /// For a key on a curve that has one.
  uint16_t group = 0;
  size_t rsaBits = 0;
  /// An RSA key that its certificate names as an RSASSA-PSS key (RFC 4055, 1.2): it makes PSS signatures and nothing
  /// else, so it neither signs with PKCS #1 v1.5 nor takes an encrypted pre-master secret.
  bool pssOnly = false;
  /// The one hash that the PSS parameters of the certificate allow; kNone where they leave it open.
  TlsHash pssHash = TlsHash::kNone;
  /// Parameters that no signature scheme meets: another mask, a longer salt or another trailer.
  bool pssUnusable = false;
  /// Whether we can sign with it: the private half is in the store, or Windows holds it.
  bool hasPrivateKey = false;
};

CertificateKey DescribeKey(const Certificate& certificate);

/// Whether a signature under the scheme can come from the key in this version (RFC 8446, 4.2.3; RFC 5246, 7.4.1.4.1).
/// TLS 1.3 binds each curve to its hash and keeps PKCS #1 v1.5 for certificates; rsa_pss_rsae_* needs an rsaEncryption
/// key and rsa_pss_pss_* an RSASSA-PSS one; PSS salts with as many bytes as the hash, which a small key has no room
/// for.
bool SchemeFitsKey(uint16_t scheme, const CertificateKey& key, uint16_t version);

/// Whether a client may encrypt the pre-master secret to the key (RFC 5246, 7.4.7.1).
bool TakesKeyTransport(const CertificateKey& key);

/// Those of a TLS13SignatureAlgorithms value that the key can sign with in TLS 1.3, in the setting's order. The
/// setting's PSS names stand for PSS with their hash, in the form that suits the key.
Status SignatureSchemesForCertificate(const CertificateKey& key, std::string_view setting, CodeList& schemes);

/// How we sign in TLS 1.2. An RSA key uses `prfHash`, and so does an EC key in a ServerKeyExchange.
uint16_t Tls12SchemeFor(const CertificateKey& key, TlsHash prfHash);

/// The hash and the padding behind a scheme. One that says nothing, as below TLS 1.2, goes by the type of the key.
SignatureScheme ResolveScheme(uint16_t scheme, const CertificateKey& key, TlsHash prfHash);

/// How the trace names a signature: "RSA_SHA256_PSS" and the like.
Status SignatureText(const Certificate& certificate, const SignatureScheme& scheme, ByteBuffer& out);

}  // namespace tamble
