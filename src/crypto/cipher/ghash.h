#pragma once

#include "crypto/block_buffer.h"
#include "crypto/cipher/rijndael.h"

namespace tamble {

/// The hash of GCM (SP 800-38D, 6.4), multiplying four bits at a time.
class Ghash {
 public:
  void SetKey(const AesBlock& key);

  void Start();
  void Update(ByteView data);
  /// Fills up a started block with zeros.
  void PadToBlock();
  /// Pads, and ends with the block that holds the two lengths, which are given in bytes.
  AesBlock Finish(uint64_t aadLength, uint64_t textLength);

 private:
  /// An element of the field. The top bit of `high` is the coefficient of x^0.
  struct Element {
    uint64_t high;
    uint64_t low;

    Element operator^(Element other) const { return {high ^ other.high, low ^ other.low}; }
  };

  void Absorb(const uint8_t* block);

  std::array<Element, 16> multiples{};
  Element sum{};
  BlockBuffer<kAesBlockLength> buffer;
};

}  // namespace tamble
