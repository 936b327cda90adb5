#include "net/secure_settings.h"

namespace tamble {

Status SslProviderSettings::Reset() {
  *this = {};
  TRY(SSLProvider.AssignString("Microsoft Unified Security Protocol Provider"));
  return SSLEnabledCipherSuites.AssignString("*");
}

void SslProviderSettings::SetSSLEnabledProtocols(uint32_t mask) {
  constexpr uint32_t kTls13Bits = 0x3000;
  SSLEnabledProtocols = mask;
  SetReason(kTls13, (mask & kTls13Bits) == kTls13Bits);
}

void SslProviderSettings::SetReason(Reason reason, bool holds) {
  internalTlsReasons = holds ? internalTlsReasons | reason : internalTlsReasons & ~reason;
}

Status SslConnectionSettings::Reset() {
  *this = {};
  TRY(TLS12SupportedGroups.AssignString("ecdhe_secp256r1,ecdhe_secp384r1,ecdhe_secp521r1"));
  TRY(
      TLS13SupportedGroups.AssignString("ecdhe_x25519,ecdhe_x448,ecdhe_secp256r1,ecdhe_secp384r1,ecdhe_secp521r1,"
                                        "ffdhe_2048,ffdhe_3072,ffdhe_4096,ffdhe_6144,ffdhe_8192"));
  TRY(TLS13KeyShareGroups.AssignString("ecdhe_x25519,ecdhe_secp256r1,ecdhe_secp384r1,ffdhe_2048,ffdhe_3072"));
  TRY(TLS12SignatureAlgorithms.AssignString(
      "sha512-ecdsa,sha512-rsa,sha512-dsa,sha384-ecdsa,sha384-rsa,sha384-dsa,sha256-ecdsa,sha256-rsa,sha256-dsa,"
      "sha224-ecdsa,sha224-rsa,sha224-dsa,sha1-ecdsa,sha1-rsa,sha1-dsa"));
  TRY(TLS13SignatureAlgorithms.AssignString(
      "rsa_pss_sha256,rsa_pss_sha384,rsa_pss_sha512,rsa_pkcs1_sha256,rsa_pkcs1_sha384,rsa_pkcs1_sha512,"
      "ecdsa_secp256r1_sha256,ecdsa_secp384r1_sha384,ecdsa_secp521r1_sha512,ed25519,ed448"));
  return SSLExcludedCACerts.AssignString("6d99fb265eb1c5b3744765fcbc648f3cd8e1bffafdc4c2f99b9d47cf7ff1c24f");
}

}  // namespace tamble
