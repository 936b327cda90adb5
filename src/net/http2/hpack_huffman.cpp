// The Huffman code of header strings (RFC 7541, 5.2).

#include <array>

#include "net/http2/hpack.h"

namespace tamble::Hpack {
namespace {

constexpr size_t kEndOfString = 256;
constexpr size_t kSymbolCount = 257;
constexpr size_t kLongestCode = 30;

/// RFC 7541, appendix B. The code is canonical, so the lengths say it all: the codes count upwards, ordered by length
/// and then by symbol.
constexpr uint8_t kCodeLengths[kSymbolCount] = {
    13, 23, 28, 28, 28, 28, 28, 28, 28, 24, 30, 28, 28, 30, 28, 28, 28, 28, 28, 28, 28, 28, 30, 28, 28, 28, 28, 28, 28,
    28, 28, 28, 6,  10, 10, 12, 13, 6,  8,  11, 10, 10, 8,  11, 8,  6,  6,  6,  5,  5,  5,  6,  6,  6,  6,  6,  6,  6,
    7,  8,  15, 6,  12, 10, 13, 6,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,
    7,  8,  7,  8,  13, 19, 13, 14, 6,  15, 5,  6,  5,  6,  5,  6,  6,  6,  5,  7,  7,  6,  6,  6,  5,  6,  7,  6,  5,
    5,  6,  7,  7,  7,  7,  7,  15, 11, 14, 13, 28, 20, 22, 20, 20, 22, 22, 22, 23, 22, 23, 23, 23, 23, 23, 24, 23, 24,
    24, 22, 23, 24, 23, 23, 23, 23, 21, 22, 23, 22, 23, 23, 24, 22, 21, 20, 22, 22, 23, 23, 21, 23, 22, 22, 24, 21, 22,
    23, 23, 21, 21, 22, 21, 23, 22, 23, 23, 20, 22, 22, 22, 23, 22, 22, 23, 26, 26, 20, 19, 22, 23, 22, 25, 26, 26, 26,
    27, 27, 26, 24, 25, 19, 21, 26, 27, 27, 26, 27, 24, 21, 21, 26, 26, 28, 27, 27, 27, 20, 24, 20, 21, 22, 21, 21, 23,
    22, 22, 25, 25, 24, 24, 26, 23, 26, 27, 26, 26, 27, 27, 27, 27, 27, 28, 27, 27, 27, 27, 27, 26, 30,
};

struct HuffmanCodeTable {
  /// The symbols whose codes have one length.
  struct Run {
    uint32_t firstCode = 0;
    uint16_t firstRank = 0;
    uint16_t count = 0;
  };

  std::array<uint32_t, kSymbolCount> codeOfSymbol{};
  std::array<uint16_t, kSymbolCount> symbolOfRank{};
  std::array<Run, kLongestCode + 1> runOfLength{};
};

constexpr HuffmanCodeTable kTable = [] {
  HuffmanCodeTable table;
  uint32_t code = 0;
  uint16_t rank = 0;
  for (size_t length = 1; length <= kLongestCode; ++length) {
    code <<= 1;
    HuffmanCodeTable::Run& run = table.runOfLength[length];
    run = {.firstCode = code, .firstRank = rank};
    for (uint16_t symbol = 0; symbol < kSymbolCount; ++symbol) {
      if (kCodeLengths[symbol] != length) continue;
      table.codeOfSymbol[symbol] = code++;
      table.symbolOfRank[rank++] = symbol;
      ++run.count;
    }
  }
  return table;
}();

// The last code is all ones, so every run of kLongestCode bits begins with a code.
static_assert(kTable.codeOfSymbol[kEndOfString] == (1U << kLongestCode) - 1);

}  // namespace

Status HuffmanEncode(ByteView text, ByteBufferBase& out) {
  uint64_t bits = 0;
  size_t count = 0;
  for (const uint8_t symbol : text) {
    bits = bits << kCodeLengths[symbol] | kTable.codeOfSymbol[symbol];
    for (count += kCodeLengths[symbol]; count >= 8; count -= 8) {
      TRY(out.AppendByte(static_cast<uint8_t>(bits >> (count - 8))));
    }
  }
  return count == 0 ? kOk : out.AppendByte(static_cast<uint8_t>(bits << (8 - count) | 0xFFU >> count));
}

Status HuffmanDecode(ByteView bytes, ByteBufferBase& out) {
  uint32_t code = 0;
  size_t length = 0;
  for (const uint8_t byte : bytes) {
    for (int bit = 7; bit >= 0; --bit) {
      code = code << 1 | (byte >> bit & 1);
      const HuffmanCodeTable::Run& run = kTable.runOfLength[++length];
      if (code - run.firstCode >= run.count) continue;
      const size_t symbol = kTable.symbolOfRank[run.firstRank + code - run.firstCode];
      if (symbol == kEndOfString) return kHttp2CompressionError;
      TRY(out.AppendByte(static_cast<uint8_t>(symbol)));
      length = code = 0;
    }
  }
  const bool isPadding = length < 8 && code == (1U << length) - 1;
  return isPadding ? kOk : kHttp2CompressionError;
}

}  // namespace tamble::Hpack
