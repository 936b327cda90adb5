#pragma once

#include "crypto/cipher/message_cipher.h"
#include "crypto/cipher/rijndael.h"

namespace tamble {

/// XTS (IEEE 1619) over two AES keys. Blocks are counted anew in every call, so all but the last must hold whole data
/// units.
class XtsMode final : public MessageCipher {
 public:
  XtsMode(CipherDirection direction, std::unique_ptr<BlockCipher> dataCipher, std::unique_ptr<BlockCipher> tweakCipher)
      : MessageCipher(direction), dataCipher(std::move(dataCipher)), tweakCipher(std::move(tweakCipher)) {}

  Status Start(const MessageSetup& message) override;
  /// Takes whole blocks.
  Status Update(MutableByteView data) override;
  /// Steals ciphertext for a partial block, which needs a whole one before it.
  Status Finish(MutableByteView data, ByteBufferBase& tag) override;

 private:
  Status StartUnit(uint64_t number);
  Status Crypt(MutableByteView blocks, AesBlock& runningTweak);

  const std::unique_ptr<BlockCipher> dataCipher;
  const std::unique_ptr<BlockCipher> tweakCipher;
  size_t unitLength = 0;
  uint64_t unit = 0;
  Wiped<AesBlock> tweak;
};

}  // namespace tamble
