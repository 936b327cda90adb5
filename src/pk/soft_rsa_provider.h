#pragma once

#include "pk/rsa_key.h"

namespace tamble {

/// The RSA engine of our own code.
class SoftRsaProvider final : public RsaKeyEngine {
 public:
  /// The parts as they were last handed in.
  const RsaKeyParts& GetKeyParts() const override { return given; }
  Status SetKeyParts(const RsaKeyParts& parts) override {
    given.Assign(parts).Ignore();
    return key.SetKeyParts(parts);
  }
  Status GenerateKey(int32_t bits, RsaKeyParts& parts) override {
    TRY(key.SetKeySize(bits));
    return key.GenerateKey(true, parts);
  }
  Status VerifyHash(ByteView hash, ByteView signature, const RsaSignatureScheme& scheme, bool& valid) override {
    return key.VerifyHash(hash, signature, scheme, valid);
  }
  Status SignHash(ByteView hash, const RsaSignatureScheme& scheme, ByteBuffer& out) override {
    return key.SignHash(hash, scheme, out);
  }
  Status Encrypt(ByteView data, const RsaEncryptionScheme& scheme, ByteBuffer& out) override {
    return key.Encrypt(data, scheme, out);
  }
  Status Decrypt(ByteView data, const RsaEncryptionScheme& scheme, ByteBuffer& out) override {
    return key.Decrypt(data, scheme, out);
  }
  Status ClearKey() override {
    key.ClearKey();
    return kOk;
  }
  Status CompleteKeyParts(RsaKeyParts& parts) override { return parts.ComputeCrtParts(); }

 private:
  RsaKey key;
  RsaKeyParts given;
};

}  // namespace tamble
