/*
 * Joins a ChaCha20 stream and a Poly1305 authenticator into one message cipher, whose per-message
 * state Start sets anew.
 */
#pragma once

#include "crypto/cipher/chacha20.h"
#include "crypto/cipher/poly1305.h"

namespace tamble {

/// The AEAD construction of RFC 8439, 2.8. Its tags always have 16 bytes.
class ChaCha20Poly1305 final : public MessageCipher {
 public:
  ChaCha20Poly1305(CipherDirection direction, ByteView key, uint64_t initialCounter)
      : MessageCipher(direction), stream(direction, key, initialCounter) {}

  Status Start(const MessageSetup& message) override;
  Status Update(MutableByteView data) override;
  Status Finish(MutableByteView data, ByteBufferBase& tag) override;

 private:
  ChaCha20 stream;
  Wiped<Poly1305> authenticator;
  // If set, the tag covers the additional data and the ciphertext alone, without padding or
  // lengths.
  bool raw = false;
  uint64_t aadLength = 0;
  uint64_t textLength = 0;
};

}  // namespace tamble
