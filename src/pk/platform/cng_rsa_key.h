#pragma once

#include "pk/platform/ncrypt_key.h"
#include "pk/rsa_key_engine.h"

namespace tamble {

/// RSA through NCrypt. An operation without a key is kNoPlatformKey; the platform's own codes pass unchanged.
class CngRsaKey final : public RsaKeyEngine {
 public:
  const RsaKeyParts& GetKeyParts() const override { return parts; }
  Status SetKeyParts(const RsaKeyParts& source) override;
  Status GenerateKey(int32_t bits, RsaKeyParts& out) override { return ExportTo(bits, out, true); }
  /// The platform always checks the DigestInfo.
  Status VerifyHash(ByteView hash, ByteView signature, const RsaSignatureScheme& scheme, bool& valid) override;
  Status SignHash(ByteView hash, const RsaSignatureScheme& scheme, ByteBuffer& out) override;
  /// The platform masks with the OAEP hash, so naming another for MGF1 is kNotOfferedByProvider.
  Status Encrypt(ByteView data, const RsaEncryptionScheme& scheme, ByteBuffer& out) override;
  Status Decrypt(ByteView data, const RsaEncryptionScheme& scheme, ByteBuffer& out) override;
  /// The parts stay.
  Status ClearKey() override;
  Status CompleteKeyParts(RsaKeyParts& incomplete) override { return CompleteCrtParameters(incomplete); }

  /// Makes a key first when there is none.
  Status ExportTo(int32_t bits, RsaKeyParts& out, bool includePrivate);
  /// Needs e, n, p and q. The engine holds no key afterwards.
  Status CompleteCrtParameters(RsaKeyParts& incomplete);
  /// GetKeyParts() then has as much of the key as the platform gives out.
  Status OpenCertificateKey(const CertificateKeyRequest& request);

 private:
  Status Crypt(decltype(CngApi::NCryptEncrypt) function, ByteView data, const RsaEncryptionScheme& scheme,
               ByteBuffer& out) const;

  NCryptKey key;
  RsaKeyParts parts;
};

}  // namespace tamble
