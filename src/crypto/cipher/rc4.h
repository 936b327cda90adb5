#pragma once

#include "crypto/cipher/message_cipher.h"
#include "crypto/wiped.h"

namespace tamble {

/// RC4, with a key of 1 to 256 bytes. It has no IV: every Start begins the same keystream.
class Rc4 final : public MessageCipher {
 public:
  Rc4(CipherDirection direction, ByteView key);

  Status Start(const MessageSetup& message) override;
  Status Update(MutableByteView data) override;

 private:
  struct State {
    uint8_t permutation[256];
    uint8_t i;
    uint8_t j;
  };

  Wiped<State> keyed;
  Wiped<State> running;
};

}  // namespace tamble
