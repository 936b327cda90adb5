#pragma once

#include "crypto/algorithm_engine.h"
#include "pk/dsa_key_parts.h"

namespace tamble {

/// DSA by our own code or by the platform.
class DsaKeyEngine : public AlgorithmEngine {
 public:
  virtual const DsaKeyParts& GetKeyParts() const = 0;
  virtual Status SetKeyParts(const DsaKeyParts& parts) = 0;
  /// Exports the loaded key; makes parameters and a key first when there is none.
  virtual Status GenerateKey(int32_t bits, DsaKeyParts& parts) = 0;
  /// A wrong signature clears `valid` and is no failure.
  virtual Status VerifyHash(ByteView hash, ByteView signature, bool& valid) = 0;
  /// Appends r and s, each as long as q.
  virtual Status SignHash(ByteView hash, ByteBuffer& out) = 0;
  virtual Status ClearKey() = 0;

  Status Reset() final { return ClearKey(); }
};

}  // namespace tamble
