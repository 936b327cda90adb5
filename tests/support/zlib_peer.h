#pragma once

// zlib, as the peer that our compression is compared with, and data to compress.

#define ZLIB_CONST
#include <zlib.h>

#include <optional>
#include <random>
#include <string>

namespace tamble::zlib_peer {

// zlib's ways to ask for a format.
inline constexpr int kRaw = -15;
inline constexpr int kZlib = 15;
inline constexpr int kGzip = 31;

inline z_stream StreamOver(std::string_view in, std::string& out) {
  return {.next_in = reinterpret_cast<const Bytef*>(in.data()),
          .avail_in = static_cast<uInt>(in.size()),
          .next_out = reinterpret_cast<Bytef*>(out.data()),
          .avail_out = static_cast<uInt>(out.size())};
}

inline std::string Deflate(std::string_view data, int format, int level, int strategy = Z_DEFAULT_STRATEGY) {
  std::string out(2 * data.size() + 100, 0);
  z_stream stream = StreamOver(data, out);
  deflateInit2(&stream, level, Z_DEFLATED, format, 8, strategy);
  ::deflate(&stream, Z_FINISH);
  deflateEnd(&stream);
  out.resize(stream.total_out);
  return out;
}

/// Nothing unless `data` is exactly one stream of at most `limit` bytes.
inline std::optional<std::string> Inflate(std::string_view data, int format, size_t limit) {
  std::string out(limit + 1, 0);
  z_stream stream = StreamOver(data, out);
  inflateInit2(&stream, format);
  const bool whole = inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  out.resize(stream.total_out);
  return whole ? std::optional(out) : std::nullopt;
}

/// Made-up words, some far more common than others.
inline std::string SampleText(size_t size) {
  std::mt19937 random(1);
  std::vector<std::string> words(5000);
  for (std::string& word : words) {
    for (size_t n = 2 + random() % 8; n > 0; --n) word += static_cast<char>('a' + random() % 26 * (random() % 26) / 25);
  }
  std::string text;
  while (text.size() < size) text += words[random() % (1 + random() % (1 + random() % words.size()))] + ' ';
  return text.substr(0, size);
}

}  // namespace tamble::zlib_peer
