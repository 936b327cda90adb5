// The first byte picks a format and a piece size. We must agree with zlib, and must read back what we compress.

#include "framework/compression/deflater.h"
#include "framework/compression/inflater.h"
#include "support/zlib_peer.h"

using namespace tamble;

namespace {

// Inflates the input twice, in small pieces and in one, and requires the same outcome; raw data
// must match zlib's outcome too. The same bytes are then compressed and must come back unchanged
// through zlib.
constexpr size_t kOutputLimit = 300000;

std::optional<std::string> Inflate(ByteView packed, Inflater::Format format, size_t pieceSize) {
  std::string out;
  Inflater inflater;
  Status status = inflater.Start(format);
  for (size_t i = 0; i < packed.size() && status.Ok(); i += pieceSize) {
    // A piece is appended before its size is checked, so exactly 300000 bytes still pass and one
    // more ends the loop with an error.
    status = inflater.Write(packed.subspan(i, std::min(pieceSize, packed.size() - i)), [&](ByteView piece) {
      out += AsText(piece);
      return out.size() <= kOutputLimit ? kOk : kOutOfMemory;
    });
  }
  // A failure discards partial output, so two failing runs compare equal wherever each of them
  // stopped.
  return status.Ok() && inflater.Finish().Ok() ? std::optional(out) : std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto format = static_cast<Inflater::Format>(data[0] % 4);
  // A first byte of 10 gives format 2 and pieces of 3 bytes. The size stays within 1 to 64, so the
  // loop always advances.
  const size_t pieceSize = data[0] / 4 + 1;
  const ByteView input(data + 1, size - 1);

  const auto out = Inflate(input, format, pieceSize);
  // Since size also counts the first byte, it is above the input's length and never zero, and one
  // piece holds everything.
  if (out != Inflate(input, format, size)) std::abort();
  if (format == Inflater::Format::kRaw) {
    const auto peer = zlib_peer::Inflate(AsText(input), zlib_peer::kRaw, kOutputLimit - 1);
    if (out != peer) std::abort();
  }

  ByteBuffer packed;
  if (Deflater(data[0] % 10).Write(input, true, packed).Failed()) std::abort();
  if (zlib_peer::Inflate(packed.Text(), zlib_peer::kRaw, size) != AsText(input)) std::abort();
  return 0;
}
