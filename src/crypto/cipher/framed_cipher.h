#pragma once

#include "crypto/cipher/message_cipher.h"

namespace tamble {

/// What the own and the platform cipher engine share: it cuts, pads and unpads messages and carries their tags, around
/// the MessageCipher that Init chooses. After a failed Init or Rekey, every call fails with the same status.
class FramedCipher : public CipherEngine {
 public:
  Status Init(EngineId algorithm, const CipherParameters& parameters) final;
  Status Rekey(const MessageParameters& message) final;

  Status Process(ByteView& input, ByteBufferBase& output, bool final) final;
  Status Encrypt(ByteView input, ByteBufferBase& output, bool final) final;
  Status EncryptFinalWithTag(ByteView input, ByteBufferBase& output, bool final) final;
  Status DecryptFinalWithTag(ByteView input, ByteBufferBase& output, bool final) final;

 protected:
  /// The pieces in which a MessageCipher takes a message.
  struct Framing {
    /// A call that is not final takes a multiple of this many bytes, and leaves the rest or refuses it.
    size_t partUnit = 1;
    bool refusesRest = false;
    /// The final call takes a multiple of this many bytes, padding included.
    size_t finalUnit = 1;
    /// This many bytes at the end of the message wait for the final call.
    size_t heldBack = 0;
    CipherPadding padding = CipherPadding::kNone;
    size_t blockLength = 1;
    /// Each message has a tag and needs a nonce of its own.
    bool authenticates = false;
  };

  static constexpr int32_t kDefaultTagLength = 12;
  static constexpr int32_t kShortestGcmTag = 12;
  static constexpr int32_t kLongestTag = 16;

  /// `lengthRefusal` is this engine's status for data that does not fit the framing.
  explicit FramedCipher(Status lengthRefusal) : lengthRefusal(lengthRefusal) {}

  /// Sets `cipher` and `framing`, and calls Start.
  virtual Status SetUp(EngineId algorithm, const CipherParameters& parameters) = 0;
  /// Checks the parameters of a Rekey and calls Start.
  virtual Status Restart(MessageParameters message) = 0;

  Status Start(const MessageSetup& message);
  /// Makes `cipher` a new `Mode` for the present direction.
  template <class Mode, class... Arguments>
  Status Use(Arguments&&... arguments) {
    cipher = MakeUnique<Mode>(direction, std::forward<Arguments>(arguments)...);
    return cipher ? kOk : kOutOfMemory;
  }
  /// Turns 0 into the default; kBadTagLength outside `shortest` to 16.
  static Status ResolveTagLength(int32_t& length, int32_t shortest);

  CipherDirection direction = CipherDirection::kEncrypt;
  std::unique_ptr<MessageCipher> cipher;
  Framing framing;

 private:
  Status ProcessPart(ByteView input, ByteBufferBase& output);
  Status ProcessFinal(ByteView input, ByteBufferBase& output);
  Status Unpad(ByteBufferBase& output) const;

  const Status lengthRefusal;
  Status readiness = kBadCipherKeyLength;
  bool hasNonce = false;
  size_t tagLength = 0;
  ByteBuffer20 tag;
  SecureByteBuffer pending;

  /// Where this message's bytes lie in the caller's buffer, so that unpadding takes no others.
  const ByteBufferBase* lastOutput = nullptr;
  size_t messageStart = 0;
  size_t messageEnd = 0;
};

}  // namespace tamble
