#pragma once

#include "framework/byte_buffer.h"
#include "framework/compression/deflate_format.h"

namespace tamble::deflate {

/// A literal byte, or a repetition of earlier bytes.
struct Token {
  uint16_t lengthOrLiteral;
  uint16_t distance;  ///< 0 for a literal.
};

/// Writes deflate blocks, each in the shortest of the three forms.
class BlockWriter {
 public:
  /// `tokens` spell `bytes`; without any, the bytes are stored. The last block ends on a byte boundary.
  Status Write(std::span<const Token> tokens, ByteView bytes, bool last, ByteBufferBase& out);

 private:
  // Bits of an unfinished byte, which the next block continues.
  uint32_t spareBits = 0;
  uint32_t spareCount = 0;
};

}  // namespace tamble::deflate
