#include "framework/compression/block_writer.h"

#include <bit>
#include <numeric>

namespace tamble::deflate {
namespace {

constexpr size_t kMostSymbols = kFixedLiteralLengths.size();
constexpr uint32_t kMaxCodeLengthBits = 7;

using Frequencies = std::array<uint32_t, kMostSymbols>;
using Lengths = std::array<uint8_t, kMostSymbols>;

/// Counts bits where BitWriter would write them, so that one piece of code both measures and writes a block.
struct BitCounter {
  void Put(uint32_t /*value*/, uint32_t width) { count += width; }
  size_t count = 0;
};

/// Writes bits, first bit lowest, into room that was measured before.
struct BitWriter {
  void Put(uint32_t value, uint32_t width) {
    bits |= value << count;
    for (count += width; count >= 8; count -= 8, bits >>= 8) room[used++] = static_cast<uint8_t>(bits);
  }
  void AlignToByte() { Put(0, (8 - count) % 8); }

  MutableByteView room;
  uint32_t bits;
  uint32_t count;
  size_t used = 0;
};

/// Huffman's code lengths for `symbols`, which are sorted by rising weight. Returns the longest.
uint32_t AssignHuffmanLengths(std::span<const uint16_t> symbols, const Frequencies& weightOf, Lengths& lengths) {
  // The leaves come first. Inner nodes are made in order of weight, so the lightest node heads one of the two runs.
  std::array<uint32_t, 2 * kMostSymbols> weight{};
  std::array<size_t, 2 * kMostSymbols> parent{};
  const size_t leaves = symbols.size();
  const size_t root = 2 * leaves - 2;
  for (size_t i = 0; i < leaves; ++i) weight[i] = weightOf[symbols[i]];
  for (size_t node = leaves, leaf = 0, inner = leaves; node <= root; ++node) {
    for (int side = 0; side < 2; ++side) {
      const size_t child = leaf < leaves && (inner == node || weight[leaf] <= weight[inner]) ? leaf++ : inner++;
      weight[node] += weight[child];
      parent[child] = node;
    }
  }
  std::array<uint8_t, 2 * kMostSymbols> depth{};
  for (size_t node = root; node-- > 0;) depth[node] = depth[parent[node]] + 1;
  for (size_t i = 0; i < leaves; ++i) lengths[symbols[i]] = depth[i];
  return *std::max_element(depth.begin(), depth.end());
}

/// A complete code of at most `maxBits` bits, which is optimal unless the limit bites.
Lengths CodeLengthsFor(Frequencies frequencies, uint32_t maxBits) {
  // A complete code has at least two symbols.
  for (size_t i = 0; std::count(frequencies.begin(), frequencies.end(), 0U) > std::ssize(frequencies) - 2; ++i) {
    frequencies[i] = std::max(frequencies[i], 1U);
  }
  std::array<uint16_t, kMostSymbols> all;
  std::iota(all.begin(), all.end(), 0);
  const std::span symbols(all.begin(),
                          std::remove_if(all.begin(), all.end(), [&](auto s) { return frequencies[s] == 0; }));
  std::sort(symbols.begin(), symbols.end(), [&](auto a, auto b) { return frequencies[a] < frequencies[b]; });

  Lengths lengths{};
  // Halving brings the rare symbols closer to the others, which makes the tree shallower.
  while (AssignHuffmanLengths(symbols, frequencies, lengths) > maxBits) {
    for (uint32_t& frequency : frequencies) frequency = (frequency + 1) / 2;
  }
  return lengths;
}

class HuffmanEncoder {
 public:
  explicit HuffmanEncoder(ByteView codeLengths) {
    ForEachCode(codeLengths, [this](uint32_t symbol, uint32_t code, uint32_t length) {
      codes[symbol] = static_cast<uint16_t>(code);
      lengths[symbol] = static_cast<uint8_t>(length);
    });
  }

  void Put(auto& out, uint32_t symbol) const { out.Put(codes[symbol], lengths[symbol]); }
  /// A symbol that stands for a range, and the extra bits that select `value` in it.
  void Put(auto& out, uint32_t symbol, Range range, uint32_t value) const {
    Put(out, symbol);
    out.Put(value - range.base, range.extraBits);
  }

  /// The lengths without the unused symbols at the end, but at least `fewest`.
  ByteView UsedLengths(size_t fewest) const {
    size_t count = lengths.size();
    while (count > fewest && lengths[count - 1] == 0) --count;
    return ByteView(lengths).first(count);
  }

 private:
  std::array<uint16_t, kMostSymbols> codes{};
  Lengths lengths{};
};

/// The inverse of GrowingRanges, for groups of 2^groupBits symbols and a value counted from the first base.
uint32_t RangeIndex(uint32_t offset, uint32_t groupBits) {
  const uint32_t extraBits = std::max<uint32_t>(std::bit_width(offset), groupBits + 1) - groupBits - 1;
  return (extraBits << groupBits) + (offset >> extraBits);
}

uint32_t DistanceIndex(uint32_t distance) { return RangeIndex(distance - 1, 1); }
uint32_t LengthIndex(uint32_t length) {
  return length == kMaxMatch ? kLengthRanges.size() - 1 : RangeIndex(length - kMinMatch, 2);
}

/// Calls `visit(symbol, count)` for the symbols that spell a list of code lengths (RFC 1951, 3.2.7).
void ForEachLengthSymbol(ByteView lengths, auto visit) {
  for (size_t i = 0, count = 0; i < lengths.size(); i += count) {
    const uint8_t length = lengths[i];
    const size_t run =
        std::find_if(&lengths[i], lengths.data() + lengths.size(), [&](uint8_t l) { return l != length; }) -
        &lengths[i];
    const bool mayRepeat = length == 0 || (i > 0 && lengths[i - 1] == length);
    const uint32_t symbol = length != 0                               ? kRepeatPrevious
                            : run < RepeatRange(kRepeatZeroLong).base ? kRepeatZero
                                                                      : kRepeatZeroLong;
    const Range range = RepeatRange(symbol);
    count = mayRepeat && run >= range.base ? std::min<size_t>(run, range.base + (1U << range.extraBits) - 1) : 1;
    visit(count == 1 ? length : symbol, static_cast<uint32_t>(count));
  }
}

/// The two codes of a block.
struct Codes {
  BlockType type;
  HuffmanEncoder literals;
  HuffmanEncoder distances;
};

Codes DynamicCodesFor(std::span<const Token> tokens) {
  Frequencies literals{};
  Frequencies distances{};
  literals[kEndOfBlock] = 1;
  for (const auto [value, distance] : tokens) {
    ++literals[distance == 0 ? value : kFirstLengthSymbol + LengthIndex(value)];
    if (distance != 0) ++distances[DistanceIndex(distance)];
  }
  return {BlockType::kDynamic, HuffmanEncoder(CodeLengthsFor(literals, kMaxCodeBits)),
          HuffmanEncoder(CodeLengthsFor(distances, kMaxCodeBits))};
}

void PutCodeDescription(auto& out, const Codes& codes) {
  const ByteView literals = codes.literals.UsedLengths(kFirstLengthSymbol);
  const ByteView distances = codes.distances.UsedLengths(1);
  Frequencies frequencies{};
  for (const ByteView lengths : {literals, distances}) {
    ForEachLengthSymbol(lengths, [&](uint32_t symbol, uint32_t /*count*/) { ++frequencies[symbol]; });
  }
  const Lengths lengthLengths = CodeLengthsFor(frequencies, kMaxCodeLengthBits);
  size_t listed = kCodeLengthOrder.size();
  while (listed > 4 && lengthLengths[kCodeLengthOrder[listed - 1]] == 0) --listed;

  out.Put(literals.size() - kFirstLengthSymbol, 5);
  out.Put(distances.size() - 1, 5);
  out.Put(listed - 4, 4);
  for (size_t i = 0; i < listed; ++i) out.Put(lengthLengths[kCodeLengthOrder[i]], 3);
  const HuffmanEncoder encoder(lengthLengths);
  for (const ByteView lengths : {literals, distances}) {
    ForEachLengthSymbol(lengths, [&](uint32_t symbol, uint32_t count) {
      encoder.Put(out, symbol, symbol < kRepeatPrevious ? Range{1, 0} : RepeatRange(symbol), count);
    });
  }
}

void PutBlockHeader(auto& out, BlockType type, bool last) {
  out.Put(last ? 1 : 0, 1);
  out.Put(static_cast<uint32_t>(type), 2);
}

void PutCodedBlock(auto& out, const Codes& codes, std::span<const Token> tokens, bool last) {
  PutBlockHeader(out, codes.type, last);
  if (codes.type == BlockType::kDynamic) PutCodeDescription(out, codes);
  for (const auto [value, distance] : tokens) {
    if (distance == 0) {
      codes.literals.Put(out, value);
      continue;
    }
    const uint32_t lengthIndex = LengthIndex(value);
    const uint32_t distanceIndex = DistanceIndex(distance);
    codes.literals.Put(out, kFirstLengthSymbol + lengthIndex, kLengthRanges[lengthIndex], value);
    codes.distances.Put(out, distanceIndex, kDistanceRanges[distanceIndex], distance);
  }
  codes.literals.Put(out, kEndOfBlock);
}

size_t CodedBits(const Codes& codes, std::span<const Token> tokens) {
  BitCounter counter;
  PutCodedBlock(counter, codes, tokens, false);
  return counter.count;
}

void PutStoredBlocks(BitWriter& out, ByteView bytes, bool last) {
  do {
    const ByteView piece = bytes.first(std::min(bytes.size(), kMaxStoredLength));
    bytes = bytes.subspan(piece.size());
    PutBlockHeader(out, BlockType::kStored, last && bytes.empty());
    out.AlignToByte();
    out.Put(piece.size(), 16);
    out.Put(piece.size() ^ kMaxStoredLength, 16);
    for (const uint8_t byte : piece) out.Put(byte, 8);
  } while (!bytes.empty());
}

/// At most.
size_t StoredBits(ByteView bytes) {
  constexpr size_t kHeaderBits = 3 + 7 + 32;
  return 8 * bytes.size() + kHeaderBits * (bytes.size() / kMaxStoredLength + 1);
}

}  // namespace

Status BlockWriter::Write(std::span<const Token> tokens, ByteView bytes, bool last, ByteBufferBase& out) {
  const Codes fixed = {BlockType::kFixed, HuffmanEncoder(kFixedLiteralLengths), HuffmanEncoder(kFixedDistanceLengths)};
  const Codes dynamic = DynamicCodesFor(tokens);
  const size_t fixedBits = CodedBits(fixed, tokens);
  const size_t codedBits = std::min(fixedBits, CodedBits(dynamic, tokens));
  const bool store = tokens.empty() ? !bytes.empty() : StoredBits(bytes) <= codedBits;

  BitWriter writer = {.bits = spareBits, .count = spareCount};
  TRY(out.Extend((spareCount + (store ? StoredBits(bytes) : codedBits) + 7) / 8, writer.room));
  if (store) {
    PutStoredBlocks(writer, bytes, last);
  } else {
    PutCodedBlock(writer, codedBits == fixedBits ? fixed : dynamic, tokens, last);
  }
  if (last) writer.AlignToByte();
  spareBits = writer.bits;
  spareCount = writer.count;
  out.Truncate(out.Length() - (writer.room.size() - writer.used));
  return kOk;
}

}  // namespace tamble::deflate
