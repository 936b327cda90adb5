#pragma once

#include "crypto/cipher/block_cipher.h"

namespace tamble {

inline constexpr size_t kAesBlockLength = 16;
using AesBlock = std::array<uint8_t, kAesBlockLength>;

/// Rijndael, whose keys and blocks have 16, 24 or 32 bytes. With 16-byte blocks it is AES (FIPS 197).
class Rijndael {
 public:
  explicit Rijndael(ByteView key, size_t blockLength = kAesBlockLength);

  size_t BlockLength() const { return 4 * columns; }
  void EncryptBlock(uint8_t* block) const;
  void DecryptBlock(uint8_t* block) const;

 private:
  static constexpr size_t kMaxColumns = 8;
  static constexpr size_t kMaxRounds = 14;
  using RoundKeys = std::array<uint32_t, (kMaxRounds + 1) * kMaxColumns>;

  void ExpandKey(ByteView key);
  void InvertRoundKeys();

  size_t columns;
  size_t rounds;
  RoundKeys forwardKeys{};
  RoundKeys backwardKeys{};
};

}  // namespace tamble
