#pragma once

// The AES types (RFC 3962 and RFC 8009), in pieces and whole. Keys must have the type's size.

#include "auth/kerberos/key_derivation.h"
#include "crypto/crypto_component.h"

namespace tamble {

/// The keyed checksum of one message.
class AesChecksum {
 public:
  Status Init(const EncTypeInfo& type, KeyUsage usage, ByteView key, KeyPurpose purpose = KeyPurpose::kChecksum);
  Status Update(ByteView piece, bool last) { return hmac.Hmac()->Update(piece, last); }
  /// After the last piece.
  ByteView Value() const { return hmac.Hmac()->Mac().first(size); }

 private:
  CryptoComponent hmac;
  size_t size = 0;
};

/// Encrypts or decrypts one message of at least a block, with its confounder, and computes its MAC on the way.
class AesCtsStream {
 public:
  Status Init(const EncTypeInfo& type, KeyUsage usage, ByteView key, CipherDirection newDirection);
  /// Takes a piece of any length and appends what can be given out: the last two blocks wait for the last piece.
  Status Update(ByteView piece, ByteBufferBase& out, bool last);
  /// After the last piece.
  ByteView Mac() const { return mac.Value(); }

 private:
  Status StartCipher(CipherMode mode);

  CipherDirection direction = CipherDirection::kEncrypt;
  bool macCoversInput = false;
  SecureByteBuffer encryptionKey;
  CryptoComponent cipher;
  AesChecksum mac;
  SecureByteBuffer pending;
};

// These work on the confounder and the plaintext together; see kerberos_crypto.h.

Status AesEncrypt(const EncTypeInfo& type, ByteView data, ByteView key, KeyUsage usage, ByteBufferBase& out);
Status AesDecrypt(const EncTypeInfo& type, ByteView cipher, ByteView key, KeyUsage usage, ByteBufferBase& data);

}  // namespace tamble
