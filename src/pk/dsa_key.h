#pragma once

#include "pk/asym_key.h"
#include "pk/dsa_key_parts.h"

namespace tamble {

/// A DSA key and what our own code does with it (FIPS 186-4, 4).
class DsaKey : public AsymKey {
 public:
  DsaKey() : AsymKey(KeyKind::kDsa) {}

  /// Needs p, q, g and one of y and x. After a failure no key is loaded.
  Status SetKeyParts(const DsaKeyParts& source);
  /// Exports the loaded key; makes parameters of KeySize() bits and a key first when there is none.
  Status GenerateKey(bool includePrivate, DsaKeyParts& out);
  void ClearKey() { parts.Clear(); }

  /// Appends r and s. Deliberately, neither ever starts with a zero byte.
  Status SignHash(ByteView hash, ByteBuffer& out);
  /// Takes a raw or a DER signature. A wrong one clears `valid` and is no failure.
  Status VerifyHash(ByteView hash, ByteView signature, bool& valid) const;

 private:
  DsaKeyParts parts;
};

}  // namespace tamble
