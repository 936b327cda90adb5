#pragma once

#include "crypto/cipher/block_cipher.h"

namespace tamble {

/// IDEA (Lai and Massey, 1991), with a key of 16 bytes.
class Idea {
 public:
  explicit Idea(ByteView key);

  static constexpr size_t BlockLength() { return 8; }
  void EncryptBlock(uint8_t* block) const;
  void DecryptBlock(uint8_t* block) const;

 private:
  std::array<uint16_t, 52> forwardKeys;
  std::array<uint16_t, 52> backwardKeys;
};

}  // namespace tamble
