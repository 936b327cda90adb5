#pragma once

#include "crypto/cipher/message_cipher.h"
#include "crypto/cipher/rijndael.h"

namespace tamble {

/// AES-OCB (RFC 7253), with a nonce of up to 15 bytes and a tag of up to 16.
class AesOcb final : public MessageCipher {
 public:
  AesOcb(CipherDirection direction, ByteView key);

  Status Start(const MessageSetup& message) override;
  /// Takes whole blocks.
  Status Update(MutableByteView data) override;
  Status Finish(MutableByteView data, ByteBufferBase& tag) override;

 private:
  AesBlock Encrypted(AesBlock block) const;
  AesBlock FirstOffset(ByteView nonce) const;
  AesBlock HashAad(ByteView aad) const;
  const AesBlock& OffsetStep(uint64_t blockNumber) const;

  Wiped<Rijndael> aes;
  /// L_*, L_$, and L_0 to L_63: each twice the one before.
  Wiped<std::array<AesBlock, 2 + 64>> doublings;
  Wiped<AesBlock> offset;
  Wiped<AesBlock> checksum;
  Wiped<AesBlock> aadHash;
  uint64_t blocks = 0;
  size_t tagLength = 0;
};

}  // namespace tamble
