#pragma once

#include "crypto/cipher/block_cipher.h"

namespace tamble {

/// DES (FIPS 46-3). The key has 8 bytes, whose parity bits are ignored.
class Des {
 public:
  static constexpr size_t kKeyLength = 8;

  explicit Des(ByteView key);

  static constexpr size_t BlockLength() { return 8; }
  void EncryptBlock(uint8_t* block) const { Crypt(block, false); }
  void DecryptBlock(uint8_t* block) const { Crypt(block, true); }

 private:
  void Crypt(uint8_t* block, bool backwards) const;

  uint8_t subkeys[16][8];  // Six bits for each round and S-box.
};

/// Encrypt-decrypt-encrypt (SP 800-67) with three DES keys, or with two, of which the first is also the third.
class TripleDes {
 public:
  explicit TripleDes(ByteView key);

  static constexpr size_t BlockLength() { return Des::BlockLength(); }
  void EncryptBlock(uint8_t* block) const;
  void DecryptBlock(uint8_t* block) const;

 private:
  Des first;
  Des second;
  Des third;
};

}  // namespace tamble
