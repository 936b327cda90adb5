#pragma once

#include <string_view>

#include "crypto/algorithm_engine.h"
#include "pk/rsa_key_parts.h"

namespace tamble {

/// How a hash is padded for signing: RSASSA-PKCS1-v1_5 or RSASSA-PSS (RFC 8017, 8).
struct RsaSignatureScheme {
  /// "SHA256" and the like. For PKCS #1 v1.5 it has no hyphen, empty means SHA1, and "MD5SHA1" and "RAW" sign without
  /// a DigestInfo.
  std::string_view hashName;
  bool usePss = false;
  /// Negative: as long as the hash.
  int32_t saltLength = -1;
  /// Off, a PKCS #1 v1.5 verification looks at neither the separator nor the DigestInfo.
  bool checkDigestInfo = true;
  /// PSS: the hash of MGF1. Empty is the signature's own.
  std::string_view mgf1HashName;
};

/// How a message is padded for encryption: RSAES-PKCS1-v1_5 or RSAES-OAEP (RFC 8017, 7).
struct RsaEncryptionScheme {
  bool useOaep = false;
  ByteView label;
  /// Empty means SHA1, for each of the two on its own.
  std::string_view oaepHashName;
  std::string_view mgf1HashName;
  /// When not 0, our own PKCS #1 v1.5 decryption takes only a message of this length. It then appends that many bytes
  /// whatever it finds, zeros after a failure, so that no branch depends on the padding.
  size_t expectedLength = 0;
};

/// RSA by our own code or by the platform. Results are appended to `out`.
class RsaKeyEngine : public AlgorithmEngine {
 public:
  virtual const RsaKeyParts& GetKeyParts() const = 0;
  virtual Status SetKeyParts(const RsaKeyParts& parts) = 0;
  /// Exports the loaded key; makes one first when there is none.
  virtual Status GenerateKey(int32_t bits, RsaKeyParts& parts) = 0;
  /// A wrong signature clears `valid`, and need not be a failure.
  virtual Status VerifyHash(ByteView hash, ByteView signature, const RsaSignatureScheme& scheme, bool& valid) = 0;
  virtual Status SignHash(ByteView hash, const RsaSignatureScheme& scheme, ByteBuffer& out) = 0;
  virtual Status Encrypt(ByteView data, const RsaEncryptionScheme& scheme, ByteBuffer& out) = 0;
  virtual Status Decrypt(ByteView data, const RsaEncryptionScheme& scheme, ByteBuffer& out) = 0;
  virtual Status ClearKey() = 0;
  /// Fills the missing private numbers of `parts`.
  virtual Status CompleteKeyParts(RsaKeyParts& parts) = 0;

  Status Reset() final { return ClearKey(); }
};

}  // namespace tamble
