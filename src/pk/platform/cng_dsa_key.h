#pragma once

#include "crypto/platform/cng_handles.h"
#include "pk/dsa_key_engine.h"

namespace tamble {

/// DSA through BCrypt. An operation without a key is kNoPlatformKey; the platform's own codes pass unchanged.
class CngDsaKey final : public DsaKeyEngine {
 public:
  const DsaKeyParts& GetKeyParts() const override { return parts; }
  Status SetKeyParts(const DsaKeyParts& source) override;
  Status GenerateKey(int32_t bits, DsaKeyParts& out) override { return ExportTo(bits, out); }
  Status VerifyHash(ByteView hash, ByteView signature, bool& valid) override;
  Status SignHash(ByteView hash, ByteBuffer& out) override;
  Status ClearKey() override;

  /// Makes a key first when there is none.
  Status ExportTo(int32_t bits, DsaKeyParts& out);

 private:
  Status FitHash(ByteView hash, ByteBuffer& fitted) const;

  BCryptKey key;
  DsaKeyParts parts;
  /// The bytes of the key's q.
  size_t groupLength = 0;
};

}  // namespace tamble
