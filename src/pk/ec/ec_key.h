#pragma once

#include "pk/ec/ec_key_engine.h"

namespace tamble {

/// One key, and our own code for everything that EcKeyEngine describes.
class EcKey {
 public:
  /// The curve is the one on which GenerateKey makes a key.
  explicit EcKey(CurveId curveId = CurveId::kSecp256r1) { key.curveId = curveId; }

  /// kInvalidEcKey when ValidateEcKeyParts refuses them. After a failure no key is loaded. Whether a public key
  /// beside the private one is its own is for the caller to ask first (CheckEcPrivateParts).
  Status SetKeyParts(const EcKeyParts& parts);
  /// Makes a key pair unless there is a public key already, and exports the key.
  Status GenerateKey(bool includePrivate, EcKeyParts& out);

  Status SignHash(ByteView hash, ByteBufferBase& out) const;
  Status VerifyHash(ByteView hash, ByteView signature, bool& valid) const;
  Status EdDsaSignByCurve(ByteView message, ByteBufferBase& out, bool prehash, ByteView context) const;
  bool EdDsaVerifyByCurve(ByteView message, ByteView signature, bool prehash, ByteView context) const;

  Status DeriveSecret(const EcKeyParts& peer, Derivation derivation, const DerivationInputs& inputs,
                      ByteBufferBase& out) const;
  Status DeriveKeyConcat(const EcKeyParts& peer, std::string_view hashName, const ConcatKdfInfo& info,
                         ByteBufferBase& out) const;

 private:
  Status CheckReady() const;
  Status CheckAgreementKeys(const EcKeyParts& peer) const;

  EcKeyParts key;
};

}  // namespace tamble
