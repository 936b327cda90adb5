#pragma once

#include "pk/asym_key.h"
#include "pk/rsa_key_engine.h"

namespace tamble {

/// An RSA key and what our own code does with it. Results are appended to `out`.
class RsaKey : public AsymKey {
 public:
  RsaKey() : AsymKey(KeyKind::kRsa) {}

  /// Derives the CRT parts that are missing. After a failure no key is loaded. Whether the private numbers belong
  /// together is for the caller to ask first (CheckRsaPrivateParts).
  Status SetKeyParts(const RsaKeyParts& source);
  /// Exports the loaded key; makes one of KeySize() bits first when there is none.
  Status GenerateKey(bool includePrivate, RsaKeyParts& out);
  void ClearKey() { parts.Clear(); }

  const RsaKeyParts& Parts() const { return parts; }
  bool IsLoaded() const { return !parts.n.IsEmpty(); }
  size_t ModulusBits() const;
  /// The length of every block, signature and ciphertext.
  size_t BlockLength() const { return (ModulusBits() + 7) / 8; }

  Status SignHash(ByteView hash, const RsaSignatureScheme& scheme, ByteBuffer& out);
  /// A wrong PKCS #1 v1.5 signature only clears `valid`; a wrong PSS signature is also kRsaBadPssSignature.
  Status VerifyHash(ByteView hash, ByteView signature, const RsaSignatureScheme& scheme, bool& valid) const;
  Status Encrypt(ByteView data, const RsaEncryptionScheme& scheme, ByteBuffer& out);
  Status Decrypt(ByteView data, const RsaEncryptionScheme& scheme, ByteBuffer& out) const;
  Status EncryptPkcs1(ByteView data, ByteBuffer& out) { return Encrypt(data, {}, out); }
  Status DecryptPkcs1(ByteView data, ByteBuffer& out) const { return Decrypt(data, {}, out); }

 private:
  RsaKeyParts parts;
};

}  // namespace tamble
