#pragma once

#include "crypto/cipher/block_cipher.h"

namespace tamble {

/// RC2 (RFC 2268), with a key of 1 to 16 bytes, all of whose bits are effective.
class Rc2 {
 public:
  explicit Rc2(ByteView key);

  static constexpr size_t BlockLength() { return 8; }
  void EncryptBlock(uint8_t* block) const;
  void DecryptBlock(uint8_t* block) const;

 private:
  std::array<uint16_t, 64> keys;
};

}  // namespace tamble
