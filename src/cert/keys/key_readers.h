#pragma once

// Single keys from DER. A reader stops at its first failure, and what it filled is then not to be used. Bytes after
// the first element, such as a cipher's padding, are passed over.

#include "cert/der/algorithm_identifier.h"
#include "cert/keys/key_store.h"

namespace tamble {

/// RFC 5280, 4.1.2.7.
struct SubjectPublicKeyInfo {
  Status CopyFrom(const SubjectPublicKeyInfo& other);

  AlgorithmIdentifier algorithm;
  KeyStore key;
};

/// A key of an unknown algorithm is no failure: it has no type.
Status DecodeSubjectPublicKeyInfo(ByteView der, SubjectPublicKeyInfo& info);
Status ReadPublicKeyInfo(KeyStore& key, ByteView der);
/// The content of the BIT STRING, as OCSP hashes it.
Status ReadSubjectPublicKeyBits(ByteView der, ByteView& bits, ByteBufferBase& errorText);

/// RSAPublicKey and RSAPrivateKey (RFC 8017, A.1).
Status ReadRsaPkcs1PublicKey(ByteView der, RsaKeyParts& parts);
Status ReadRsaPkcs1PrivateKey(ByteView der, RsaKeyParts& parts);
/// SEQUENCE { p, q, g, y }.
Status ReadDsaPublicKey(ByteView der, DsaKeyParts& parts);
/// SEQUENCE { version, p, q, g, y, x }, or a PrivateKeyInfo.
Status ReadDsaPrivateKey(ByteView der, DsaKeyParts& parts);
/// ECPrivateKey (RFC 5915), or a PrivateKeyInfo.
Status ReadEcPrivateKey(ByteView der, EcKeyParts& parts);

/// PKCS #8 PrivateKeyInfo (RFC 5958); kDerBadContent for an unknown algorithm.
Status DecodePrivateKeyInfo(ByteView der, KeyEntry& entry);

}  // namespace tamble
