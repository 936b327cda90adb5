#pragma once

#include "crypto/cipher/block_cipher.h"
#include "crypto/cipher/cipher_settings.h"
#include "crypto/cipher/framed_cipher.h"

namespace tamble {

struct CipherRules;

/// The library's own engine for every cipher.
///
/// Deliberately, another Init on the same object keeps the AAD, five of the settings, and the IV unless it brings one.
class InternalCipher final : public FramedCipher {
 public:
  InternalCipher() : FramedCipher(kPartialBlock) {}

  int32_t BlockBits() const override { return blockBits; }

 private:
  Status SetUp(EngineId algorithm, const CipherParameters& parameters) override;
  Status Restart(MessageParameters message) override;

  Status SelectMode(const CipherParameters& parameters);
  Status SetIv(ByteView newIv);
  Status ApplySettings(std::string_view text);
  Status UseStream(ByteView key);
  Status UseXts(ByteView key);
  Status UseBlockMode(ByteView key, CipherPadding padding);
  std::unique_ptr<BlockCipher> MakeBlockCipher(ByteView key) const;

  const CipherRules* rules = nullptr;
  CipherMode mode = CipherMode::kCbc;
  int32_t blockBits = 0;
  CipherSettings settings;
  SecureByteBuffer iv;
  ByteBuffer aad;
};

}  // namespace tamble
