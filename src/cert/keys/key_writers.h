#pragma once

// Single keys as DER, or with `pem` as PEM text. The result replaces the contents of `out`.

#include "cert/keys/key_store.h"

namespace tamble {

/// RSAPrivateKey, or RSAPublicKey when the parts hold no private key (RFC 8017, A.1). Absent parts are left out.
Status WriteRsaPkcs1Key(const RsaKeyParts& parts, bool pem, ByteBufferBase& out);

// PKCS #8 PrivateKeyInfo; SubjectPublicKeyInfo with `publicOnly` or without a private key.

Status WriteRsaPkcs8Key(const RsaKeyParts& parts, bool pem, ByteBufferBase& out, bool publicOnly = false);
Status WriteDsaPkcs8Key(const DsaKeyParts& parts, bool pem, ByteBufferBase& out, bool publicOnly = false);
Status WriteEcPkcs8Key(const EcKeyParts& parts, bool pem, ByteBufferBase& out, bool publicOnly = false);
/// kFailed unless the curve is of the 25519 or the 448 family.
Status WriteEdPkcs8Key(const EcKeyParts& parts, bool pem, ByteBufferBase& out, bool publicOnly = false);

/// SubjectPublicKeyInfo. Without a key it is an empty SEQUENCE; X25519 and X448 keys are kFailed.
Status EncodePublicKeyInfo(const KeyStore& key, ByteBufferBase& out, bool pem);
inline Status EncodeSubjectPublicKeyInfo(const KeyStore& key, ByteBufferBase& out) {
  return EncodePublicKeyInfo(key, out, false);
}

}  // namespace tamble
