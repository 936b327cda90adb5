#pragma once

#include "crypto/cipher/keystream.h"
#include "crypto/cipher/message_cipher.h"

namespace tamble {

/// ChaCha20 (RFC 8439), with a key of 32 bytes and a nonce of 12 or 8.
///
/// Deliberately, an 8-byte nonce takes the high half of the counter first, and only that word counts, without a carry.
class ChaCha20 final : public MessageCipher {
 public:
  static constexpr size_t kBlockLength = 64;

  ChaCha20(CipherDirection direction, ByteView key, uint64_t initialCounter);

  Status Start(const MessageSetup& message) override;
  Status Update(MutableByteView data) override;

 private:
  const uint64_t initialCounter;
  Wiped<std::array<uint32_t, 16>> input;
  Keystream<kBlockLength> keystream;
};

}  // namespace tamble
