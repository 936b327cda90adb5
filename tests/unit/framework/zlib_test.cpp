// Our compression against zlib's, in both directions.

#include "framework/compression/inflater.h"
#include "framework/compression/stream_compressor.h"
#include "support/test.h"
#include "support/zlib_peer.h"

namespace tamble {
namespace {

struct Wrapping {
  int zlib;
  Inflater::Format reading;
  StreamCompressor::Format writing;
};

constexpr Wrapping kWrappings[] = {
    {zlib_peer::kRaw, Inflater::Format::kRaw, StreamCompressor::Format::kRaw},
    {zlib_peer::kZlib, Inflater::Format::kZlib, StreamCompressor::Format::kZlib},
    {zlib_peer::kGzip, Inflater::Format::kGzip, StreamCompressor::Format::kGzip},
    {zlib_peer::kRaw, Inflater::Format::kZlibOrRaw, StreamCompressor::Format::kRaw},
    {zlib_peer::kZlib, Inflater::Format::kZlibOrRaw, StreamCompressor::Format::kZlib},
};

/// Text, noise, runs, and bytes whose frequencies fall off so steeply that they need the longest codes.
std::string MixedSample(size_t part) {
  std::mt19937 random(2);
  std::string data = zlib_peer::SampleText(part);
  for (size_t i = 0; i < part; ++i) data += static_cast<char>(random());
  for (size_t i = 0; i < part; ++i) data += static_cast<char>(std::countr_zero(random() | 1U << 30) * 8 + random() % 8);
  for (size_t i = 0; i < part; ++i) data += static_cast<char>(i % (1 + i * 20 / part));
  return data;
}

Status Inflate(std::string_view packed, Inflater::Format format, size_t pieceSize, std::string& out) {
  out.clear();
  Inflater inflater;
  TRY(inflater.Start(format));
  for (size_t i = 0; i < packed.size(); i += pieceSize) {
    TRY(inflater.Write(AsBytes(packed.substr(i, pieceSize)), [&](ByteView piece) {
      out += AsText(piece);
      return piece.size() <= Inflater::kMaxOutputPiece ? kOk : kOutOfRange;
    }));
  }
  return inflater.Finish();
}

std::string Compress(std::string_view data, StreamCompressor::Format format, int level) {
  constexpr size_t kChunk = 16384;
  StreamCompressor compressor;
  compressor.OutputFormat = format;
  compressor.CompressionLevel = level;
  std::string packed;
  for (size_t i = 0; i < data.size() + kChunk; i += kChunk) {
    ByteView output;
    REQUIRE_OK(compressor.CompressChunk(AsBytes(TextFrom(data, i).substr(0, kChunk)), i >= data.size(), output));
    packed += AsText(output);
  }
  return packed;
}

TEST_CASE("We inflate what zlib writes, whole and byte by byte") {
  const std::pair<int, int> kLevelsAndStrategies[] = {{0, 0}, {1, 0}, {9, 0}, {6, Z_FIXED}, {6, Z_HUFFMAN_ONLY}};
  for (const std::string& data : {std::string(), std::string("a"), MixedSample(35000)}) {
    for (const Wrapping& wrapping : kWrappings) {
      for (const auto& [level, strategy] : kLevelsAndStrategies) {
        const std::string packed = zlib_peer::Deflate(data, wrapping.zlib, level, strategy);
        for (const size_t pieceSize : {size_t{1}, size_t{1000}, packed.size()}) {
          std::string out;
          CHECK_OK(Inflate(packed, wrapping.reading, pieceSize, out));
          CHECK(bool{out == data});
        }
      }
    }
  }
}

TEST_CASE("zlib inflates what we write, which is about as small as its own") {
  for (const std::string& data : {std::string(), std::string("a"), std::string(600000, 0), MixedSample(140000)}) {
    for (const int level : {0, 1, 4, 9}) {
      const Wrapping& wrapping = kWrappings[level % 3 + (level == 9 ? 2 : 0)];
      const std::string packed = Compress(data, wrapping.writing, level);
      CAPTURE(level);
      CHECK(bool{zlib_peer::Inflate(packed, wrapping.zlib, data.size()) == data});
      CHECK(packed.size() <= zlib_peer::Deflate(data, wrapping.zlib, level).size() * 105 / 100);
    }
  }
}

TEST_CASE("Cut, damaged or overlong compressed data is an error") {
  const std::string data = zlib_peer::SampleText(400);
  std::string out;
  for (const Wrapping& wrapping : kWrappings) {
    const std::string packed = zlib_peer::Deflate(data, wrapping.zlib, 9);
    CHECK(Inflate(packed + 'x', wrapping.reading, 7, out).Failed());
    for (size_t i = 0; i < packed.size(); ++i) {
      CAPTURE(i);
      const Status expected = wrapping.zlib == zlib_peer::kGzip && i < 10 ? kInvalidGzipHeader : kCorruptCompressedData;
      CHECK(Inflate(packed.substr(0, i), wrapping.reading, 7, out) == expected);

      std::string damaged = packed;
      damaged[i] ^= 4;
      const auto peer = zlib_peer::Inflate(damaged, wrapping.zlib, 100000);
      CHECK(Inflate(damaged, wrapping.reading, 7, out).Ok() == peer.has_value());
    }
  }
}

TEST_CASE("The members of a gzip stream are joined, and none reaches into the one before") {
  const std::string first = zlib_peer::Deflate("abcabc", zlib_peer::kGzip, 9);
  std::string out;
  CHECK_OK(Inflate(first + zlib_peer::Deflate("", zlib_peer::kGzip, 9) + first, Inflater::Format::kGzip, 1, out));
  CHECK(out == "abcabcabcabc");

  // The fixed codes come back after dynamic ones.
  const std::string text = zlib_peer::SampleText(2000);
  CHECK_OK(Inflate(first + zlib_peer::Deflate(text, zlib_peer::kGzip, 9) + first, Inflater::Format::kGzip, 1, out));
  CHECK(out == "abcabc" + text + "abcabc");

  // A match of three bytes at distance 1, with the trailer of "ccc".
  const std::string ccc = zlib_peer::Deflate("ccc", zlib_peer::kGzip, 9);
  const std::string reaching = ccc.substr(0, 10) + std::string("\x03\x02\x00", 3) + ccc.substr(ccc.size() - 8);
  CHECK(Inflate(first + reaching, Inflater::Format::kGzip, 1, out) == kCorruptCompressedData);
}

}  // namespace
}  // namespace tamble
