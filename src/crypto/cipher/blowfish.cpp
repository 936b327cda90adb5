/*
 * Implements Blowfish with an optional salt in its key schedule. One array holds the subkeys
 * followed by four boxes of 256 words; Expand mixes the key into the subkeys, then replaces the
 * whole array with successive outputs of Crypt. Blocks pass through the same Crypt, with the
 * subkeys reversed for decryption.
 */
#include "crypto/cipher/blowfish.h"

#include "crypto/cipher/blowfish_tables.h"

namespace tamble {
namespace {

// Reads big-endian words from bytes that repeat without end. No bytes give zeros.
class CyclicWords {
 public:
  explicit CyclicWords(ByteView bytes) : bytes(bytes) {}

  // The bytes 01 02 03 give 01020301, then 02030102.
  uint32_t Next() {
    uint32_t word = 0;
    for (size_t i = 0; i < 4 && !bytes.empty(); ++i) {
      word = (word << 8) | bytes[position];
      if (++position == bytes.size()) position = 0;
    }
    return word;
  }

 private:
  ByteView bytes;
  size_t position = 0;
};

}  // namespace

Blowfish::Blowfish(ByteView key, ByteView salt) : words(kPiWords) { Expand(key, salt); }

void Blowfish::Expand(ByteView key, ByteView salt) {
  CyclicWords keyWords(key);
  for (size_t i = 0; i < kSubkeyCount; ++i) words[i] ^= keyWords.Next();

  CyclicWords saltWords(salt);
  Halves halves{};
  for (size_t i = 0; i < words.size(); i += 2) {
    halves.left ^= saltWords.Next();
    halves.right ^= saltWords.Next();
    // Uses the words replaced so far, so the order of this loop determines the result. An empty
    // salt adds only zeros.
    halves = Crypt(halves, false);
    words[i] = halves.left;
    words[i + 1] = halves.right;
  }
}

void Blowfish::EncryptBlock(uint8_t* block) const { Crypt(Halves::Load(block), false).Store(block); }

void Blowfish::DecryptBlock(uint8_t* block) const { Crypt(Halves::Load(block), true).Store(block); }

Halves Blowfish::Crypt(Halves halves, bool backwards) const {
  const auto subkey = [&](size_t i) { return words[backwards ? kSubkeyCount - 1 - i : i]; };
  for (size_t round = 0; round < 16; ++round) {
    const uint32_t half = halves.left ^ subkey(round);
    // The most significant byte indexes the first box.
    const auto box = [&](size_t i) { return words[kSubkeyCount + 256 * i + ByteOf(half, 3 - i)]; };
    halves = {halves.right ^ (((box(0) + box(1)) ^ box(2)) + box(3)), half};
  }
  // Crossing the halves undoes the swap of the last round, which lets the same rounds run
  // backwards.
  return {halves.right ^ subkey(17), halves.left ^ subkey(16)};
}

}  // namespace tamble
