#pragma once

#include "crypto/cipher/keystream.h"
#include "crypto/cipher/message_cipher.h"

namespace tamble {

/// Salsa20, with a key of 16 or 32 bytes and a nonce of 8, or when `extended` XSalsa20, with 32 and 24.
class Salsa20 final : public MessageCipher {
 public:
  Salsa20(CipherDirection direction, ByteView key, int rounds, bool extended);

  Status Start(const MessageSetup& message) override;
  Status Update(MutableByteView data) override;

 private:
  using Words = std::array<uint32_t, 16>;

  const int rounds;
  const bool extended;
  const size_t keyLength;
  Wiped<Words> keyed;
  Wiped<Words> input;
  Keystream<sizeof(Words)> keystream;
};

}  // namespace tamble
