#pragma once

#include "crypto/cipher/block_cipher.h"

// The TEA family of Wheeler and Needham. Keys have 16 bytes; keys and blocks are read as big-endian words.

namespace tamble {

using TeaKey = std::array<uint32_t, 4>;

class Tea {
 public:
  /// A cycle is two Feistel rounds.
  Tea(ByteView key, uint32_t cycles);

  static constexpr size_t BlockLength() { return 8; }
  void EncryptBlock(uint8_t* block) const;
  void DecryptBlock(uint8_t* block) const;

 private:
  uint32_t Mix(uint32_t half, uint32_t sum, size_t firstKeyWord) const;

  TeaKey keyWords;
  uint32_t cycles;
};

class Xtea {
 public:
  /// Unless `published` is set, the round function groups its terms differently from the published one.
  Xtea(ByteView key, uint32_t cycles, bool published);

  static constexpr size_t BlockLength() { return 8; }
  void EncryptBlock(uint8_t* block) const;
  void DecryptBlock(uint8_t* block) const;

 private:
  uint32_t Mix(uint32_t half, uint32_t sum, int selectorShift) const;

  TeaKey keyWords;
  uint32_t cycles;
  bool published;
};

/// Corrected Block TEA, whose block is any number of words from two on.
class Xxtea {
 public:
  Xxtea(ByteView key, size_t blockLength);

  size_t BlockLength() const { return 4 * words; }
  void EncryptBlock(uint8_t* block) const;
  void DecryptBlock(uint8_t* block) const;

 private:
  uint32_t Mix(const uint8_t* block, size_t index, uint32_t sum) const;

  TeaKey keyWords;
  size_t words;
  uint32_t cycles;
};

}  // namespace tamble
