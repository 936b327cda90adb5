#pragma once

// The modes of SP 800-38A, over blocks of any length. A message without an IV starts from a block of zeros.

#include "crypto/cipher/block_cipher.h"
#include "crypto/cipher/message_cipher.h"

namespace tamble {

class BlockMode : public MessageCipher {
 public:
  BlockMode(CipherDirection direction, std::unique_ptr<BlockCipher> cipher)
      : MessageCipher(direction), cipher(std::move(cipher)), blockLength(this->cipher->BlockLength()) {}

  /// Takes the first block of the IV; a shorter one is kBadIvLength.
  Status Start(const MessageSetup& message) override;

 protected:
  const std::unique_ptr<BlockCipher> cipher;
  const size_t blockLength;
  /// The chaining value, feedback register or counter.
  SecureByteBuffer chain;
};

/// Takes whole blocks.
class EcbMode final : public BlockMode {
 public:
  using BlockMode::BlockMode;
  Status Start(const MessageSetup&) override { return kOk; }
  Status Update(MutableByteView data) override { return encrypting ? cipher->Encrypt(data) : cipher->Decrypt(data); }
};

/// Takes whole blocks.
class CbcMode : public BlockMode {
 public:
  using BlockMode::BlockMode;
  Status Update(MutableByteView data) override;

 private:
  Status Encrypt(MutableByteView data);
  Status Decrypt(MutableByteView data);
};

/// CBC with ciphertext stealing that always swaps the last two blocks, as Kerberos does (RFC 3962, 5). Finish must be
/// given both of them.
class CtsMode final : public CbcMode {
 public:
  using CbcMode::CbcMode;
  Status Finish(MutableByteView data, ByteBufferBase& tag) override;
};

/// CFB and OFB. With full-block feedback every call starts a new block, so only the last may end inside one.
class FeedbackMode final : public BlockMode {
 public:
  FeedbackMode(CipherDirection direction, std::unique_ptr<BlockCipher> cipher, CipherMode mode, bool bytewise)
      : BlockMode(direction, std::move(cipher)),
        feedsBackCiphertext(mode == CipherMode::kCfb),
        segmentLength(bytewise ? 1 : blockLength) {}

  Status Update(MutableByteView data) override;

 private:
  const bool feedsBackCiphertext;
  const size_t segmentLength;
};

/// The whole block is the counter. A message may be cut anywhere.
class CtrMode final : public BlockMode {
 public:
  using BlockMode::BlockMode;
  Status Start(const MessageSetup& message) override;
  Status Update(MutableByteView data) override;

 private:
  Status Refill(size_t wanted);

  SecureByteBuffer keystream;
  size_t used = 0;
};

/// Adds one to a big-endian number; a carry out of its first byte is lost.
void IncrementCounterBE(MutableByteView counter);

}  // namespace tamble
