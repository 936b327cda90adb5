#pragma once

#include "crypto/cipher/block_cipher.h"

namespace tamble {

/// Twofish (Schneier et al., 1998). A key of 16 to 32 bytes is padded with zeros to 16, 24 or 32.
class Twofish {
 public:
  explicit Twofish(ByteView key);

  static constexpr size_t BlockLength() { return 16; }
  void EncryptBlock(uint8_t* block) const;
  void DecryptBlock(uint8_t* block) const;

 private:
  using Words = std::array<uint32_t, 4>;

  Words Whiten(Words words, size_t firstSubkey) const;
  Halves Feistel(size_t round, uint32_t first, uint32_t second) const;

  std::array<uint32_t, 40> subkeys;
  uint32_t boxes[4][256];  // The key-dependent S-boxes, multiplied by the MDS matrix.
};

}  // namespace tamble
