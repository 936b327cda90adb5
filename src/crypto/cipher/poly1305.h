#pragma once

#include "crypto/block_buffer.h"

namespace tamble {

/// The one-time authenticator Poly1305 (RFC 8439, 2.5).
class Poly1305 {
 public:
  static constexpr size_t kBlockLength = 16;
  using Tag = std::array<uint8_t, kBlockLength>;

  /// Takes the first 32 bytes of `key`.
  void Start(ByteView key);
  void Update(ByteView data);
  /// Fills up a started block with zeros, which become part of the message.
  void PadToBlock();
  Tag Finish();

 private:
  /// A number of about 130 bits, 26 to a limb, least significant first.
  using Limbs = std::array<uint32_t, 5>;

  static Limbs Split(const uint8_t* block);
  void Absorb(const uint8_t* block, bool whole);

  Limbs r{};
  Limbs accumulator{};
  std::array<uint32_t, 4> s{};
  BlockBuffer<kBlockLength> buffer;
};

}  // namespace tamble
