/*
 * Compresses chunks with a Deflater and wraps the result as the output format asks. The first
 * chunk creates the stream and writes the header, each chunk is added to the checksum before it is
 * compressed, and the finishing one appends the trailer. `produced` holds the bytes of one call
 * only, which is why the view in `output` lasts no longer.
 */
#include "framework/compression/stream_compressor.h"

#include "framework/compression/gzip_header.h"
#include "framework/date_time.h"

namespace tamble {

void StreamCompressor::Reset() {
  OutputFormat = Format::kRaw;
  stream.reset();
  produced.Clear();
  Archive::Reset();
}

Status StreamCompressor::CompressChunk(ByteView chunk, bool finish, ByteView& output) {
  output = {};
  produced.Clear();
  if (stream && stream->ended) return SetError(kCompressionError, "Compression error.");
  const Status status = DeflateStep(chunk, finish);
  // A failure ends the stream too, since part of its output is lost. DeflateStep() has created
  // `stream` by now, whatever it returned.
  stream->ended = finish || status.Failed();
  if (status.Failed()) return SetError(status, "Out of memory.");

  output = produced;
  if (events != nullptr && !output.empty()) {
    events->SetCodePage(GetCodePage());
    events->OnCompressedData(output);
  }
  return kOk;
}

Status StreamCompressor::DeflateStep(ByteView chunk, bool finish) {
  if (!stream) {
    stream.emplace(CompressionLevel);
    TRY(WriteFormatHeader());
  }
  // OutputFormat must stay as it was for the header, because checksum and trailer go by it.
  if (OutputFormat == Format::kGzip) stream->crc.Update(chunk);
  if (OutputFormat == Format::kZlib) stream->adler.Update(chunk);
  stream->totalInput += static_cast<uint32_t>(chunk.size());
  TRY(stream->deflater.Write(chunk, finish, produced));
  return finish ? WriteFormatTrailer(*stream) : kOk;
}

Status StreamCompressor::WriteFormatHeader() {
  constexpr uint8_t kZlibHeader[] = {0x78, 0x9C};  // Deliberately the same at every level.
  if (OutputFormat == Format::kZlib) return produced.Append(kZlibHeader);
  return OutputFormat == Format::kGzip ? WriteGzipHeader("", "", UtcNowUnixMs(), produced) : kOk;
}

Status StreamCompressor::WriteFormatTrailer(const DeflateState& pass) {
  uint8_t first[4];
  uint8_t second[4];
  switch (OutputFormat) {
    case Format::kRaw: break;
    case Format::kZlib: StoreBE(pass.adler.Value(), first); return produced.Append(first);
    case Format::kGzip:
      // gzip stores both numbers lowest byte first, unlike zlib.
      StoreLE(pass.crc.Value(), first);
      StoreLE(pass.totalInput, second);
      return produced.AppendAll({first, second});
  }
  return kOk;
}

}  // namespace tamble
