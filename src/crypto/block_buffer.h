#pragma once

#include <algorithm>
#include <array>

#include "framework/bytes.h"

namespace tamble {

/// Cuts a message that arrives in pieces into whole blocks.
template <size_t kBlockLength>
class BlockBuffer {
 public:
  /// Calls `consume` with the address of every block that `data` completes, and keeps the rest.
  template <typename Consume>
  void Feed(ByteView data, Consume consume) {
    if (length > 0) {
      data = Keep(data);
      if (length < kBlockLength) return;
      consume(block.data());
      length = 0;
    }
    for (; data.size() >= kBlockLength; data = data.subspan(kBlockLength)) consume(data.data());
    Keep(data);
  }

  /// Completes a started block with zero bytes.
  template <typename Consume>
  void PadWithZeros(Consume consume) {
    if (length == 0) return;
    std::fill(block.begin() + length, block.end(), 0);
    consume(block.data());
    length = 0;
  }

  /// How many bytes of the next block have arrived.
  size_t Length() const { return length; }

 private:
  /// Returns what did not fit.
  ByteView Keep(ByteView data) {
    const size_t count = std::min(data.size(), kBlockLength - length);
    std::copy_n(data.begin(), count, block.begin() + length);
    length += count;
    return data.subspan(count);
  }

  std::array<uint8_t, kBlockLength> block{};
  size_t length = 0;
};

}  // namespace tamble
