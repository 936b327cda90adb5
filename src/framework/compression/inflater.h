#pragma once

#include "framework/compression/gzip_header.h"

namespace tamble {

/// Decompresses a stream that arrives in pieces of any size, in constant memory:
///
///     TRY(inflater.Start(Inflater::Format::kGzip));
///     for (each piece) TRY(inflater.Write(piece, [&](ByteView decoded) { return file.Write(decoded); }));
///     TRY(inflater.Finish());
class Inflater {
 public:
  enum class Format {
    kRaw,        ///< RFC 1951.
    kZlib,       ///< RFC 1950.
    kGzip,       ///< RFC 1952, with any number of members.
    kZlibOrRaw,  ///< What HTTP servers mean by "deflate": zlib if the first two bytes are a zlib header.
  };

  /// No piece of output is longer.
  static constexpr size_t kMaxOutputPiece = 65536;

  Inflater();
  ~Inflater();

  Status Start(Format format);
  /// Releases the working memory.
  void Reset();
  bool IsStarted() const { return decoder != nullptr; }

  /// Decodes all of `input` and hands the result to `deliver`, which returns a Status and must leave the inflater be.
  /// A bad gzip header is kInvalidGzipHeader; other bad data, also after the end, is kCorruptCompressedData.
  template <std::invocable<ByteView> Deliver>
  Status Write(ByteView input, Deliver deliver) {
    while (true) {
      ByteView output;
      TRY(Inflate(input, output));
      if (output.empty()) return kOk;
      TRY(deliver(output));
    }
  }

  /// One step of Write(): takes bytes off `input` and gives a view, valid until the next call, of what they decode to.
  /// The view is empty only when more input is needed. A failure repeats itself from then on.
  Status Inflate(ByteView& input, ByteView& output);

  /// Succeeds only if the input so far is a whole stream, with its checksums.
  Status Finish() const;

 private:
  class Decoder;
  std::unique_ptr<Decoder> decoder;
};

}  // namespace tamble
