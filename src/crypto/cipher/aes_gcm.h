#pragma once

#include "crypto/cipher/ghash.h"
#include "crypto/cipher/keystream.h"
#include "crypto/cipher/message_cipher.h"

namespace tamble {

/// AES-GCM (SP 800-38D), with an IV of any length and a tag of up to 16 bytes.
class AesGcm final : public MessageCipher {
 public:
  AesGcm(CipherDirection direction, ByteView key);

  Status Start(const MessageSetup& message) override;
  Status Update(MutableByteView data) override;
  Status Finish(MutableByteView data, ByteBufferBase& tag) override;

 private:
  AesBlock FirstCounterBlock(ByteView iv);

  Wiped<Rijndael> aes;
  Wiped<Ghash> ghash;
  Keystream<kAesBlockLength> keystream;
  Wiped<AesBlock> firstCounterBlock;
  uint32_t counter = 0;
  size_t tagLength = 0;
  uint64_t aadLength = 0;
  uint64_t textLength = 0;
};

}  // namespace tamble
