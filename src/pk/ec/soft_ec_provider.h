/*
 * Presents an EcKey through the EcKeyEngine interface, so that callers need not know which
 * implementation does the arithmetic. SetKeyParts fills both the stored parts and the key;
 * signing, verifying and key agreement then run on that key, so it has to come first.
 * ComputePublicKey works on its argument alone.
 */
#pragma once

#include "pk/ec/ec_key.h"
#include "pk/ec/ec_key_engine.h"
#include "pk/ec/ec_key_generation.h"

namespace tamble {

/// EcKey as a component's engine.
class SoftEcProvider final : public EcKeyEngine {
 public:
  /// The parts last given, even if they were refused.
  const EcKeyParts& GetKeyParts() const override { return given; }

  Status SetKeyParts(const EcKeyParts& parts) override {
    // The key is loaded from the stored copy, so a refusal by the key still leaves the new parts
    // in `given`.
    TRY(given.CopyFrom(parts));
    return key.SetKeyParts(given);
  }

  Status VerifyHash(ByteView hash, ByteView signature, bool& valid) override {
    return key.VerifyHash(hash, signature, valid);
  }

  Status SignHash(ByteView hash, ByteBufferBase& out) override { return key.SignHash(hash, out); }

  Status EdDsaVerify(ByteView message, ByteView signature, bool& valid, bool prehash, ByteView context) override {
    // A bad signature shows only in `valid`; the status is kOk either way.
    valid = key.EdDsaVerifyByCurve(message, signature, prehash, context);
    return kOk;
  }

  Status EdDsaSign(ByteView message, ByteBufferBase& out, bool prehash, ByteView context) override {
    return key.EdDsaSignByCurve(message, out, prehash, context);
  }

  Status DeriveSecret(const EcKeyParts& peer, Derivation derivation, ByteBufferBase& out,
                      const DerivationInputs& inputs = {}) override {
    return key.DeriveSecret(peer, derivation, inputs, out);
  }

  Status DeriveKeyConcat(const EcKeyParts& peer, std::string_view hashName, const ConcatKdfInfo& info,
                         ByteBufferBase& out) override {
    return key.DeriveKeyConcat(peer, hashName, info, out);
  }

  Status ComputePublicKey(EcKeyParts& parts) override { return ComputeEcPublicKeySoft(parts); }

  Status Reset() override {
    // Only the key is dropped: `given` keeps its parts.
    key = EcKey();
    return kOk;
  }

 private:
  EcKeyParts given;
  EcKey key;
};

}  // namespace tamble
