#pragma once

#include "pk/dsa_key.h"
#include "pk/dsa_key_engine.h"

namespace tamble {

/// The DSA engine of our own code.
class SoftDsaProvider final : public DsaKeyEngine {
 public:
  /// The parts as they were last handed in.
  const DsaKeyParts& GetKeyParts() const override { return given; }
  Status SetKeyParts(const DsaKeyParts& parts) override {
    given.Assign(parts).Ignore();
    return key.SetKeyParts(parts);
  }
  Status GenerateKey(int32_t bits, DsaKeyParts& parts) override {
    TRY(key.SetKeySize(bits));
    return key.GenerateKey(true, parts);
  }
  Status VerifyHash(ByteView hash, ByteView signature, bool& valid) override {
    return key.VerifyHash(hash, signature, valid);
  }
  Status SignHash(ByteView hash, ByteBuffer& out) override { return key.SignHash(hash, out); }
  Status ClearKey() override {
    key.ClearKey();
    return kOk;
  }

 private:
  DsaKey key;
  DsaKeyParts given;
};

}  // namespace tamble
