#pragma once

#include "crypto/crypto_component.h"

namespace tamble {

struct PasswordToKeyParameters {
  /// An HMAC such as "hmacsha256" selects PBKDF2. "MD5", "SHA1" and "MD2" select the hash chain of encrypted PEM
  /// files and PBES1, which FIPS mode refuses.
  std::string_view digestName;
  std::string_view password;
  ByteView salt;
  /// The hash chain takes 0 as 1.
  int32_t iterations = 1;
  size_t keyLength = 0;
  /// In the chain, the password comes before the previous digest, as SSH.com's key files have it.
  bool passwordFirst = false;
};

/// Replaces the contents of `key`. The chain uses the engine slot of `holder`, whose error code becomes the result.
Status PasswordToKey(CryptoComponent& holder, const PasswordToKeyParameters& parameters, ByteBufferBase& key);

}  // namespace tamble
