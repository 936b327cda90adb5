#pragma once

#include "crypto/cipher/block_cipher.h"

namespace tamble {

/// CAST-128 (RFC 2144), with a key of 5 to 16 bytes.
class Cast5 {
 public:
  explicit Cast5(ByteView key);

  static constexpr size_t BlockLength() { return 8; }
  void EncryptBlock(uint8_t* block) const;
  void DecryptBlock(uint8_t* block) const;

 private:
  uint32_t Feistel(size_t round, uint32_t half) const;

  size_t rounds;
  std::array<uint32_t, 32> subkeys;  // 16 for masking, then 16 for rotating.
};

}  // namespace tamble
