#pragma once

#include "framework/compression/block_writer.h"

namespace tamble {

/// Compresses a stream that arrives in pieces into raw deflate data (RFC 1951). How the input is cut into pieces does
/// not change the output.
class Deflater {
 public:
  /// 0 stores; 1 to 9 search ever longer for repetitions. Other levels count as the nearest.
  explicit Deflater(int32_t level) : level(level) {}

  /// Takes `input` and appends whatever output is ready; with `finish`, all of it and the end of the stream.
  Status Write(ByteView input, bool finish, ByteBufferBase& out);

 private:
  Status CompressBatch(bool last, ByteBufferBase& out);

  int32_t level;
  /// The end of what has been compressed, for matches to refer to, and then the input that waits.
  ByteBuffer window;
  size_t historyLength = 0;
  deflate::BlockWriter blocks;
};

}  // namespace tamble
