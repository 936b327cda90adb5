#pragma once

#include <optional>

#include "framework/compression/archive.h"
#include "framework/compression/checksums.h"
#include "framework/compression/deflater.h"

namespace tamble {

/// What the owner of a StreamCompressor may listen to.
class CompressorEvents {
 public:
  /// Comes before each event.
  virtual void SetCodePage(int32_t codePage) = 0;
  /// A NUL follows the bytes.
  virtual void OnCompressedData(ByteView data) = 0;

 protected:
  ~CompressorEvents() = default;
};

/// Compresses one stream at a time, chunk by chunk, into raw deflate, zlib or gzip data.
class StreamCompressor : public Archive {
 public:
  enum class Format { kRaw, kZlib, kGzip };

  /// Gives up the stream in progress and restores the default settings.
  void Reset();

  /// `output` is what this chunk has produced, which may be nothing yet; it is valid until the next call. The first
  /// call's begins with the format's header. The call with `finish` ends the stream, and only Reset() starts another.
  Status CompressChunk(ByteView chunk, bool finish, ByteView& output);

  Format OutputFormat = Format::kRaw;
  CompressorEvents* events = nullptr;

 private:
  struct DeflateState {
    explicit DeflateState(int32_t level) : deflater(level) {}

    Deflater deflater;
    Crc32 crc;
    Adler32 adler;
    uint32_t totalInput = 0;  // Modulo 2^32, as gzip records it.
    bool ended = false;
  };

  Status DeflateStep(ByteView chunk, bool finish);
  Status WriteFormatHeader();
  Status WriteFormatTrailer(const DeflateState& pass);

  std::optional<DeflateState> stream;
  ByteBuffer produced;
};

}  // namespace tamble
