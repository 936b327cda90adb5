#pragma once

// The block functions and modes that CNG runs.

#include "crypto/cipher/block_cipher.h"
#include "crypto/cipher/message_cipher.h"
#include "crypto/platform/cng_handles.h"

namespace tamble {

/// A symmetric key of CNG, with the algorithm handle that sets its mode. In ECB mode it is a BlockCipher.
class CngKey final : public BlockCipher {
 public:
  explicit CngKey(size_t blockLength) : blockLength(blockLength) {}

  Status Open(const wchar_t* algorithmName, const wchar_t* implementation = nullptr);
  Status SetChainingMode(std::wstring_view name) { return SetCngProperty(algorithm.Get(), BCRYPT_CHAINING_MODE, name); }
  Status SetFeedbackLength(ULONG length) {
    return SetCngProperty(algorithm.Get(), BCRYPT_MESSAGE_BLOCK_LENGTH, length);
  }

  Status Import(ByteView keyBytes);
  /// Replaces the key by a new one with the same bytes.
  Status Renew();

  /// How the "XTS-AES" algorithm takes its key and the length of its data units.
  Status Generate(ByteView keyBytes);
  Status SetDataUnitLength(ULONG length) { return SetCngProperty(key.Get(), BCRYPT_MESSAGE_BLOCK_LENGTH, length); }

  /// One call to the platform, in place. It may overwrite `iv`.
  Status Crypt(bool encrypt, MutableByteView data, MutableByteView iv = {}, void* modeInfo = nullptr);

  size_t BlockLength() const override { return blockLength; }
  Status Encrypt(MutableByteView blocks) override { return Crypt(true, blocks); }
  Status Decrypt(MutableByteView blocks) override { return Crypt(false, blocks); }

 private:
  const size_t blockLength;
  SecureByteBuffer blob;
  BCryptAlgorithm algorithm;
  ByteBuffer1024 keyObject;  // The platform keeps the key in here, so it goes after the handle.
  BCryptKey key;
};

class CngMode : public MessageCipher {
 public:
  CngMode(CipherDirection direction, std::unique_ptr<CngKey> key) : MessageCipher(direction), key(std::move(key)) {}

 protected:
  const std::unique_ptr<CngKey> key;
};

/// CBC and CFB, which the platform runs over multiples of `unit` bytes. The last piece of CFB may be shorter.
class CngChainedMode final : public CngMode {
 public:
  CngChainedMode(CipherDirection direction, std::unique_ptr<CngKey> key, size_t unit)
      : CngMode(direction, std::move(key)), unit(unit) {}

  Status Start(const MessageSetup& message) override;
  Status Update(MutableByteView data) override;
  Status Finish(MutableByteView data, ByteBufferBase& tag) override;

 private:
  void ShiftIn(ByteView ciphertext);

  const size_t unit;
  ByteBuffer20 chain;
  bool keyIsFresh = true;
};

/// GCM. Finish must be given the whole message: Wine accepts chained calls, but starts each from the nonce.
class CngGcmMode final : public CngMode {
 public:
  using CngMode::CngMode;

  Status Start(const MessageSetup& message) override;
  Status Update(MutableByteView data) override { return data.empty() ? kOk : kPlatformBadLength; }
  Status Finish(MutableByteView data, ByteBufferBase& tag) override;

 private:
  ByteBuffer20 nonce;
  ByteBuffer aad;
  size_t tagLength = 0;
};

/// The "XTS-AES" of Windows 10. Only whole data units advance the tweak.
class CngXtsMode final : public CngMode {
 public:
  using CngMode::CngMode;

  Status Start(const MessageSetup& message) override;
  Status Update(MutableByteView data) override;

 private:
  uint64_t unit = 0;
  size_t unitLength = 0;
};

}  // namespace tamble
