// What needs no peer, and so also runs as 32-bit code. zlib_test.cpp has the rest.

#include "framework/compression/inflater.h"
#include "framework/compression/stream_compressor.h"
#include "support/test.h"

namespace tamble {
namespace {

TEST_CASE("A gzip header is complete only with its last byte") {
  const auto header = FromHex("ff 1f8b081e 00000000 00ff 0300 010003 6e616d6500 6300 aaaa");
  for (size_t length = 0; length <= header.size(); ++length) {
    // Parsing starts behind a foreign first byte, so the index is seen to be relative to the whole
    // view. A header cut short leaves it at 1, and a caller can try again with more data.
    size_t index = 1;
    CHECK(ParseGzipMemberHeader(ByteView(header).first(length), index) == (length == header.size()));
    CHECK(index == (length == header.size() ? length : 1));
  }

  Component component;
  size_t index = 0;
  CHECK(CheckGzipHeader(component, FromHex("1f8b0700 00000000 00ff"), index) == kInvalidGzipHeader);
  CHECK(component.ErrorText() == "The GZIP header is invalid.");

  ByteBuffer written;
  // The time is given in milliseconds and stored in seconds, low byte first, as 04030201. The
  // product exceeds 32 bits, hence the int64_t.
  REQUIRE_OK(WriteGzipHeader("a", "", 0x01020304 * int64_t{1000}, written));
  CHECK(ToHex(written) == "1f8b08080403020100ff6100");
}

TEST_CASE("A compressor raises what it returns, and takes nothing after the end") {
  struct Listener final : CompressorEvents {
    void SetCodePage(int32_t) override {}
    void OnCompressedData(ByteView data) override { heard += AsText(data); }
    std::string heard;
  } listener;
  StreamCompressor compressor;
  compressor.OutputFormat = StreamCompressor::Format::kGzip;
  compressor.events = &listener;

  std::string plain;
  std::string packed;
  ByteView output;
  for (int i = 0; i < 30000; ++i) {
    // The largest square, 29999 * 29999 = 899,940,001, still fits an int.
    const std::string chunk = std::to_string(i * i) + ',';
    REQUIRE_OK(compressor.CompressChunk(AsBytes(chunk), i == 29999, output));
    plain += chunk;
    packed += AsText(output);
  }
  // The bool hides both operands from CHECK, which would otherwise print these long strings on
  // failure.
  CHECK(bool{listener.heard == packed});
  // The stream was ended by the last chunk above, so even an empty one is refused.
  CHECK(compressor.CompressChunk({}, true, output) == kCompressionError);

  Inflater inflater;
  std::string unpacked;
  REQUIRE_OK(inflater.Start(Inflater::Format::kGzip));
  CHECK_OK(inflater.Write(AsBytes(packed), [&](ByteView piece) {
    unpacked += AsText(piece);
    return kOk;
  }));
  CHECK_OK(inflater.Finish());
  CHECK(bool{unpacked == plain});
}

}  // namespace
}  // namespace tamble
