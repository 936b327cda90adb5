#pragma once

#include <array>

#include "crypto/wiped.h"
#include "framework/bytes.h"
#include "framework/status.h"

namespace tamble {

/// A keyed block function, the library's own or the platform's, for the modes to run on.
class BlockCipher {
 public:
  virtual ~BlockCipher() = default;

  virtual size_t BlockLength() const = 0;

  /// Transform whole blocks in place, each on its own.
  virtual Status Encrypt(MutableByteView blocks) = 0;
  virtual Status Decrypt(MutableByteView blocks) = 0;
};

/// The BlockCipher over a key schedule that has BlockLength, EncryptBlock and DecryptBlock.
template <typename Schedule>
class BlockCipherOf final : public BlockCipher {
 public:
  template <typename... Options>
  explicit BlockCipherOf(ByteView key, Options... options) : schedule(key, options...) {}

  size_t BlockLength() const override { return schedule.BlockLength(); }

  Status Encrypt(MutableByteView blocks) override {
    for (size_t i = 0; i < blocks.size(); i += BlockLength()) schedule.EncryptBlock(&blocks[i]);
    return kOk;
  }

  Status Decrypt(MutableByteView blocks) override {
    for (size_t i = 0; i < blocks.size(); i += BlockLength()) schedule.DecryptBlock(&blocks[i]);
    return kOk;
  }

 private:
  Wiped<Schedule> schedule;
};

/// Byte `index` of a word, counted from the least significant one.
constexpr uint8_t ByteOf(uint32_t word, size_t index) { return static_cast<uint8_t>(word >> (8 * index)); }

/// An 8-byte block as two big-endian words, as most of the older ciphers see it.
struct Halves {
  static Halves Load(const uint8_t* block) { return {LoadBE32(block), LoadBE32(block + 4)}; }

  void Store(uint8_t* block) const {
    StoreBE32(left, block);
    StoreBE32(right, block + 4);
  }

  uint32_t left;
  uint32_t right;
};

}  // namespace tamble
