/*
 * Declares MD2 with its own padding and checksum, so it does not build on MerkleDamgard.
 */
#pragma once

#include <array>

#include "crypto/block_buffer.h"
#include "framework/bytes.h"

namespace tamble {

/// MD2 (RFC 1319).
class Md2 {
 public:
  void Update(ByteView data);
  void Final(MutableByteView digest);

 private:
  static constexpr size_t kBlockLength = 16;

  void Compress(const uint8_t* block);

  // Only the first 16 bytes carry over between blocks; Compress overwrites the rest.
  std::array<uint8_t, 3 * kBlockLength> state{};
  std::array<uint8_t, kBlockLength> checksum{};
  BlockBuffer<kBlockLength> buffer;
};

}  // namespace tamble
