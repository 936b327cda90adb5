/*
 * Compares this library's gzip inflation and raw deflate output with zlib's, over one shared
 * sample. Both inflate benchmarks unpack the same stream, which zlib packs at level 6, so that
 * only the decoder differs. The size benchmarks report a counter called "bytes" in place of a
 * speed, and are registered in pairs, one for each level.
 */
#include <benchmark/benchmark.h>

#include "framework/compression/deflater.h"
#include "framework/compression/inflater.h"
#include "framework/file_handle.h"
#include "support/zlib_peer.h"

namespace tamble {
namespace {

/// Text and machine code.
const std::string& Sample() {
  // Built on the first call and then kept, so the file is read once and views of the text stay
  // valid.
  static const std::string sample = [] {
    ByteBuffer program;
    if (ReadFileToBuffer("/bin/bash", program).Failed()) std::abort();
    return zlib_peer::SampleText(1 << 20) + std::string(program.Text());
  }();
  return sample;
}

void InflateOurs(benchmark::State& state) {
  const std::string packed = zlib_peer::Deflate(Sample(), zlib_peer::kGzip, 6);
  while (state.KeepRunning()) {
    // Setting up and ending the decoder belongs to the measured time here, as inflateInit2 and
    // inflateEnd do in InflateZlib.
    Inflater inflater;
    if (inflater.Start(Inflater::Format::kGzip).Failed() ||
        inflater.Write(AsBytes(packed), [](ByteView) { return kOk; }).Failed() || inflater.Finish().Failed()) {
      state.SkipWithError("inflate failed");
    }
  }
}
BENCHMARK(InflateOurs)->Name("Inflate 2 MB of gzip/ours");

void InflateZlib(benchmark::State& state) {
  const std::string packed = zlib_peer::Deflate(Sample(), zlib_peer::kGzip, 6);
  std::string piece(Inflater::kMaxOutputPiece, 0);
  while (state.KeepRunning()) {
    z_stream stream = zlib_peer::StreamOver(packed, piece);
    inflateInit2(&stream, zlib_peer::kGzip);
    // The output is dropped: after each Z_OK the next piece overwrites the last one. Z_STREAM_END
    // ends the loop, as does any other code.
    while (inflate(&stream, Z_NO_FLUSH) == Z_OK) {
      stream.next_out = reinterpret_cast<Bytef*>(piece.data());
      stream.avail_out = piece.size();
    }
    inflateEnd(&stream);
  }
}
BENCHMARK(InflateZlib)->Name("Inflate 2 MB of gzip/zlib");

size_t OurSize(int level) {
  ByteBuffer packed;
  if (Deflater(level).Write(AsBytes(Sample()), true, packed).Failed()) std::abort();
  return packed.Length();
}

size_t ZlibSize(int level) { return zlib_peer::Deflate(Sample(), zlib_peer::kRaw, level).size(); }

void DeflatedSize(benchmark::State& state, size_t (*size)(int), int level) {
  while (state.KeepRunning()) state.counters["bytes"] = static_cast<double>(size(level));
}

// Its initializer runs before main, so the benchmarks are registered by the time main runs them.
[[maybe_unused]] const bool kRegistered = [] {
  for (const int level : {1, 4, 6, 9}) {
    const std::string name = "Deflated size, level " + std::to_string(level);
    // Only the size is wanted, not a time, so one pass is enough.
    benchmark::RegisterBenchmark((name + "/ours").c_str(), DeflatedSize, OurSize, level)->Iterations(1);
    benchmark::RegisterBenchmark((name + "/zlib").c_str(), DeflatedSize, ZlibSize, level)->Iterations(1);
  }
  return true;
}();

}  // namespace
}  // namespace tamble
