#pragma once

#include <array>

#include "crypto/wiped.h"
#include "framework/bytes.h"

namespace tamble {

/// Applies a keystream that is made block by block to a message that is cut anywhere.
template <size_t kBlockLength>
class Keystream {
 public:
  using Block = std::array<uint8_t, kBlockLength>;

  /// Drops the rest of the present block.
  void Restart() { used = kBlockLength; }

  /// Calls `generate` to fill a Block whenever the last one is used up.
  template <class Generate>
  void Apply(MutableByteView data, Generate generate) {
    while (!data.empty()) {
      if (used == kBlockLength) {
        generate(block);
        used = 0;
      }
      const size_t count = std::min(data.size(), kBlockLength - used);
      XorBytes(data, ByteView(block).subspan(used));
      data = data.subspan(count);
      used += count;
    }
  }

 private:
  Wiped<Block> block;
  size_t used = kBlockLength;
};

}  // namespace tamble
