#pragma once

#include "pk/ec/ec_key_engine.h"
#include "pk/ec/ec_status.h"
#include "pk/platform/ncrypt_key.h"

namespace tamble {

class KdfParameters;

/// ECDSA and ECDH on P-256, P-384 and P-521 through NCrypt. The platform's own codes pass unchanged.
class CngEcKey final : public EcKeyEngine {
 public:
  /// The curve is the one on which GenerateKeyPair makes a key.
  explicit CngEcKey(CurveId curveId = CurveId::kSecp256r1) { parts.curveId = curveId; }

  const EcKeyParts& GetKeyParts() const override { return parts; }
  Status SetKeyParts(const EcKeyParts& source) override;
  Status VerifyHash(ByteView hash, ByteView signature, bool& valid) override;
  Status SignHash(ByteView hash, ByteBufferBase& out) override;

  Status EdDsaVerify(ByteView, ByteView, bool& valid, bool, ByteView) override {
    valid = false;
    return kUnsupportedCurve;
  }
  Status EdDsaSign(ByteView, ByteBufferBase&, bool, ByteView) override { return kUnsupportedCurve; }

  Status DeriveSecret(const EcKeyParts& peer, Derivation derivation, ByteBufferBase& out,
                      const DerivationInputs& inputs = {}) override;
  /// The platform chooses the hash, whichever is named.
  Status DeriveKeyConcat(const EcKeyParts& peer, std::string_view hashName, const ConcatKdfInfo& info,
                         ByteBufferBase& out) override;
  Status ComputePublicKey(EcKeyParts& incomplete) override;
  Status Reset() override {
    key.Close();
    return kOk;
  }

  /// Makes a key pair unless there is a public key already, and exports the key.
  Status GenerateKeyPair(bool includePrivate, EcKeyParts& out);
  /// GetKeyParts() then has as much of the key as the platform gives out.
  Status OpenCertificateKey(const CertificateKeyRequest& request);

 private:
  Status SecretAgreement(const EcKeyParts& peer, NCryptObject& secret) const;
  Status Derive(const EcKeyParts& peer, const wchar_t* kdfName, KdfParameters& parameters, ByteBufferBase& out) const;

  NCryptKey key;
  EcKeyParts parts;
};

}  // namespace tamble
