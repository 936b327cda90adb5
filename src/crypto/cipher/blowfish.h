#pragma once

#include "crypto/cipher/block_cipher.h"

namespace tamble {

/// Blowfish (Schneier, 1993), with the salted key expansion that bcrypt adds to it.
class Blowfish {
 public:
  explicit Blowfish(ByteView key, ByteView salt = {});

  /// Stirs another key, which must not be empty, into the present state.
  void Expand(ByteView key, ByteView salt = {});

  static constexpr size_t BlockLength() { return 8; }
  void EncryptBlock(uint8_t* block) const;
  void DecryptBlock(uint8_t* block) const;

 private:
  static constexpr size_t kSubkeyCount = 18;

  Halves Crypt(Halves halves, bool backwards) const;

  std::array<uint32_t, kSubkeyCount + 4 * 256> words;  // The P-array, then the four S-boxes.
};

}  // namespace tamble
