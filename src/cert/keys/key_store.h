#pragma once

#include "cert/cert_status.h"
#include "framework/object_array.h"
#include "framework/packed_string_list.h"
#include "pk/dsa_key_parts.h"
#include "pk/ec/ec_key_parts.h"
#include "pk/rsa_key_parts.h"

namespace tamble {

struct AlgorithmIdentifier;

/// kEdDsa also holds X25519 and X448 keys.
enum class KeyType : int32_t { kNone, kRsa, kDsa, kEc, kEdDsa };

/// How a signature is made. Each type of key reads only what concerns it.
struct SignatureScheme {
  /// "SHA256" and the like.
  std::string_view hashName;
  /// RSA: PSS in place of PKCS #1 v1.5, with a salt of that many bytes; negative is as long as the hash. MGF1 takes the
  /// hash that is named for it, or else the signature's own.
  bool usePss = false;
  int32_t saltLength = -1;
  std::string_view mgf1HashName;
  /// DSA and ECDSA: sign as SEQUENCE { r, s }, not as r and s side by side. Verifying takes either.
  bool der = true;
};

/// One public or private key on its way between a file format and its users. Only the parts of its type are filled.
struct KeyStore {
  Status CopyFrom(const KeyStore& other);
  Status AddAttribute(std::string_view name, std::string_view value);

  bool IsEllipticCurve() const { return type == KeyType::kEc || type == KeyType::kEdDsa; }
  bool HasPrivateKey() const;
  /// Whether both hold a key, with the same parts present and equal: a private key differs from its public half.
  bool Equals(const KeyStore& other) const;

  /// Fills the parts that follow from the others.
  Status CompleteParts();
  /// Whether the parts that a private key carries beside its secret belong to it: kRsaKeyPartsDisagree,
  /// kEcKeyPartsDisagree or kDsaBadKey when they do not. A damaged key would sign, and its signatures give it away.
  Status CheckPrivateParts() const;

  // Completed copies of the parts; kFailed for a key of another type.

  Status ExportRsaKeyParts(RsaKeyParts& out, bool publicOnly) const;
  Status ExportDsaKeyParts(DsaKeyParts& out, bool publicOnly) const;
  Status ExportEcKeyParts(EcKeyParts& out, bool publicOnly) const;
  Status ExportPublicKey(KeyStore& out) const;
  /// Whether `publicKey` is the public half of this key, as a certificate that belongs to it holds it.
  Status HasPublicHalf(const KeyStore& publicKey, bool& matches) const;

  /// PKCS #8 PrivateKeyInfo (key_writers.cpp); kNoPrivateKey without a usable one.
  Status EncodePrivateKey(ByteBufferBase& out, bool pem) const;

  // Signatures (key_signing.cpp). Signing appends to `signature`. Verifying gives kOk only for a valid signature, and
  // kFailed or another failure otherwise. Without a key all give kNoKey. EdDSA works on whole messages only.

  Status SignHash(ByteView hash, const SignatureScheme& scheme, ByteBuffer& signature) const;
  Status SignMessage(ByteView message, const SignatureScheme& scheme, ByteBuffer& signature) const;
  Status VerifyHash(ByteView signature, ByteView hash, const SignatureScheme& scheme) const;
  Status VerifyMessage(ByteView signature, ByteView message, const SignatureScheme& scheme) const;

  KeyType type = KeyType::kNone;
  RsaKeyParts rsa;
  DsaKeyParts dsa;
  EcKeyParts ec;
  EcKeyParts eddsa;
  /// What some formats say about a key, such as its "Comment". The two lists are in step.
  PackedStringList attributeNames;
  PackedStringList attributeValues;
};

using KeyStoreList = ObjectArray<KeyStore>;

/// A private key as PKCS #8 holds it.
struct KeyEntry {
  Status CopyFrom(const KeyEntry& other);

  int32_t version = 0;
  /// Dotted text.
  ByteBuffer algorithm;
  KeyStore key;
};

/// "RSA" or "DSA" of that size, "Ed25519", "Ed448", or "ECDSA_" and a curve such as "P256" or "BRAINPOOLP256R1", in
/// either case; else kUnknownAlgorithm.
Status CreateKeyPairByName(std::string_view name, int32_t bits, KeyStore& key);

/// PKCS #1 v1.5, r and s side by side, or EdDSA. Appends to `signature`.
Status SignWithKeyStore(ByteView data, std::string_view hashName, const KeyStore& key, ByteBuffer& signature);

/// Checks the signature of a certificate, a CRL or an OCSP answer. kOk only when it is valid.
Status VerifyWithKeyStore(const KeyStore& key, ByteView signature, ByteView data, const AlgorithmIdentifier& algorithm);

}  // namespace tamble
