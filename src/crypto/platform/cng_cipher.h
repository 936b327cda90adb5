#pragma once

#include "crypto/cipher/cipher_settings.h"
#include "crypto/cipher/framed_cipher.h"
#include "crypto/platform/cng_modes.h"

namespace tamble {

/// AES, triple DES and AES-GCM through CNG. Padding, CTR, and XTS where Windows lacks it are the library's own, over
/// the platform's block function.
class CngCipher final : public FramedCipher {
 public:
  CngCipher() : FramedCipher(kPlatformBadLength) {}

  int32_t BlockBits() const override { return static_cast<int32_t>(8 * blockLength); }

 private:
  Status SetUp(EngineId algorithm, const CipherParameters& parameters) override;
  Status Restart(MessageParameters message) override;

  Status CheckIv(ByteView iv) const;
  Status MakeKey(ByteView keyBytes, size_t feedbackLength, std::unique_ptr<CngKey>& key) const;
  Status UseXts(ByteView keyBytes);
  Status UseMode(ByteView keyBytes, CipherPadding padding, size_t feedbackLength);

  bool isTripleDes = false;
  size_t blockLength = 0;
  CipherMode mode = CipherMode::kCbc;
};

}  // namespace tamble
