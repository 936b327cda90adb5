#pragma once

#include "crypto/cipher_engine.h"
#include "crypto/constant_time.h"
#include "crypto/crypto_status.h"

namespace tamble {

/// The parameters of a message, with the two that only the settings of an Init can change.
struct MessageSetup : MessageParameters {
  uint64_t firstDataUnit = 0;
  size_t dataUnitLength = 512;
};

/// A keyed mode, stream cipher or AEAD construction, for one direction. It transforms one message after another in
/// place; cutting them into pieces of a length that it takes, and padding them, is the engine's work.
class MessageCipher {
 public:
  explicit MessageCipher(CipherDirection direction) : encrypting(direction == CipherDirection::kEncrypt) {}
  MessageCipher(const MessageCipher&) = delete;
  MessageCipher& operator=(const MessageCipher&) = delete;
  virtual ~MessageCipher() = default;

  virtual Status Start(const MessageSetup& message) = 0;
  virtual Status Update(MutableByteView data) = 0;
  /// Takes the last piece. An AEAD construction then writes `tag` when encrypting, and checks it when decrypting.
  virtual Status Finish(MutableByteView data, ByteBufferBase& /*tag*/) { return Update(data); }

 protected:
  Status SettleTag(ByteView computed, ByteBufferBase& tag) const {
    if (encrypting) return tag.Assign(computed);
    return ConstantTimeEquals(computed, tag) ? kOk : kTagMismatch;
  }

  const bool encrypting;
};

}  // namespace tamble
