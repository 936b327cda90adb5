#pragma once

// The password-based encryption that PEM, PKCS #8, PKCS #12 and SSH.com keys share. Decrypting does not notice a wrong
// password, and leaves the block padding in place: the DER readers that follow take only the first element.

#include "crypto/kdf/kdf_costs.h"
#include "framework/byte_buffer.h"

namespace tamble {

struct PemEncryption {
  /// Fills `key` and then `iv` from one run of PasswordToKey.
  Status DeriveKeyAndIv(size_t keyLength, size_t ivLength, ByteBufferBase& key, ByteBufferBase& derivedIv) const;

  /// "DES-EDE3-CBC", "3des-cbc", "DES-EDE3-CFB", "AES-128-CBC", "AES-256-CBC", "DES-CBC" or "RC2-CBC"; any other is
  /// kUnknownAlgorithm.
  std::string_view cipher;
  std::string_view password;
  ByteView salt;
  /// "MD5", "SHA1" or "MD2" for a hash chain, or a name with "hmac" for PBKDF2. Empty is the rule of PEM: the MD5 chain
  /// over the first 8 bytes of the salt.
  std::string_view digest;
  int32_t iterations = 0;
  /// Without one the salt serves, except under PBES1 (a digest with DES or RC2), which derives it.
  ByteView iv;
  /// The rule of SSH.com keys: an IV of zeros, and the password first in the hash chain.
  bool zeroIv = false;
  /// The load's, which decrypting spends the iterations of.
  KdfBudget* budget = nullptr;
};

/// Triple DES and AES-128: all that SSH.com keys and PemReadBody decrypt.
bool IsOlderPemCipher(std::string_view name);

Status DecryptWithPassword(const PemEncryption& encryption, ByteBufferBase& data);
/// Replaces `out`. An empty cipher name stands for triple DES in CBC mode. More than kMostPasswordIterations, or more
/// than the budget has left, is kKdfCostTooHigh.
Status DecryptWithPasswordInto(ByteView input, PemEncryption encryption, ByteBufferBase& out);

/// Replaces `out` with the padded ciphertext, and `iv` with the IV, which is derived along with the key.
Status EncryptWithPassword(ByteView input, const PemEncryption& encryption, ByteBufferBase& iv, ByteBufferBase& out);

/// Decrypts a PEM body by the value of its "DEK-Info" header: a cipher name, a comma and a hexadecimal IV. Without an
/// IV the body stays as it is.
Status DecryptPemBody(std::string_view dekInfo, std::string_view password, ByteBufferBase& body);

}  // namespace tamble
