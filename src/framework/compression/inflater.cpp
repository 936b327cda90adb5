/*
 * Decodes raw deflate, zlib and gzip data as a state machine that can stop in the middle of a
 * stream and go on with the next piece. Decoder::Inflate() runs the method that `state` points to
 * until one pauses or fails; each takes its bits from `in` and names its successor through
 * Enter(), from header through blocks to trailer. Decoded bytes go into `window`, which is both
 * the output shown to the caller and the history that matches copy from, so it slides only at the
 * start of a call. Checksums are brought up to date before a trailer is compared.
 */
#include "framework/compression/inflater.h"

#include <cstring>

#include "framework/compression/checksums.h"
#include "framework/compression/huffman_decoder.h"

namespace tamble {

using namespace deflate;

namespace {

/// The input as bits, first bit lowest. It holds more than any one step of decoding needs, so a step either finds
/// all its bits or takes none and is tried again with the next input.
class BitReader {
 public:
  /// Tops up to 56 bits or more, as far as the input reaches.
  void Refill() {
    // With 13 bits held, (63 - 13) / 8 = 6 more bytes fit, and 13 | 56 = 61 = 13 + 48. The count
    // never passes 63, so the shift stays defined.
    if (input.size() >= sizeof bits) [[likely]] {
      bits |= LoadLE64(input.data()) << count;  // What lands above `count` is loaded again, to the same place.
      input = input.subspan((63 - count) / 8);
      count |= 56;
      return;
    }
    for (; count < 56 && !input.empty(); count += 8, input = input.subspan(1)) bits |= uint64_t{input[0]} << count;
  }

  bool Has(uint32_t wanted) const { return count >= wanted; }
  bool Fetch(uint32_t wanted) {
    Refill();
    return Has(wanted);
  }

  uint32_t PeekAt(uint32_t offset) const { return static_cast<uint32_t>(bits >> offset); }
  // `width` must stay below 32 for the shift to be defined, which is why TakeWord() reads two
  // halves.
  uint32_t PeekAt(uint32_t offset, uint32_t width) const { return PeekAt(offset) & ((1U << width) - 1); }
  void Drop(uint32_t width) {
    bits >>= width;
    count -= width;
  }
  /// Up to 16 bits.
  uint32_t Take(uint32_t width) {
    const uint32_t value = PeekAt(0, width);
    Drop(width);
    return value;
  }
  uint32_t TakeWord() {
    const uint32_t low = Take(16);
    return Take(16) << 16 | low;
  }
  // Input enters in whole bytes, so count % 8 is what remains of the byte begun: with 61 bits
  // held, 5 are dropped.
  void AlignToByte() { Drop(count % 8); }

  /// On a byte boundary: fills as much of `out` as there is input, and says how much.
  size_t TakeBytes(MutableByteView out) {
    size_t done = 0;
    while (done < out.size() && Has(8)) out[done++] = static_cast<uint8_t>(Take(8));
    const size_t direct = std::min(out.size() - done, input.size());
    // `bits` may hold a preview, above `count`, of the bytes now copied past it. Left there, it
    // would be mixed into whatever Refill() loads next.
    if (direct != 0) bits = 0;
    std::copy_n(input.begin(), direct, out.subspan(done).begin());
    input = input.subspan(direct);
    return done + direct;
  }

  ByteView input;

 private:
  uint64_t bits = 0;
  uint32_t count = 0;
};

Decoded InRange(std::span<const Range> ranges, uint32_t index) {
  if (index >= ranges.size()) return {};
  return {ranges[index].base, static_cast<uint8_t>(Decoded::kRange | ranges[index].extraBits)};
}

Decoded PlainSymbol(uint32_t symbol) { return {static_cast<uint16_t>(symbol), Decoded::kLiteral}; }

Decoded LiteralOrLength(uint32_t symbol) {
  if (symbol < kEndOfBlock) return PlainSymbol(symbol);
  return symbol == kEndOfBlock ? Decoded{0, Decoded::kEnd} : InRange(kLengthRanges, symbol - kFirstLengthSymbol);
}

Decoded Distance(uint32_t symbol) { return InRange(kDistanceRanges, symbol); }

/// RFC 1950, 2.2: deflate, a legal window, no preset dictionary, and the check bits.
bool IsZlibHeader(uint32_t method, uint32_t flags) {
  // For 0x78 0x01: method 8, window code 7, dictionary bit clear, and 0x7801 = 30721 = 31 * 991.
  return (method & 0x0F) == 8 && method >> 4 <= 7 && (flags & 0x20) == 0 && (method << 8 | flags) % 31 == 0;
}

constexpr size_t kCopyStride = 16;

/// Repeats earlier output. It may write up to a stride more than asked.
inline void CopyMatch(uint8_t* target, size_t distance, size_t length) {
  const uint8_t* source = target - distance;
  if (distance >= kCopyStride) {
    // At this distance a stride never overlaps its own source. A length of 20 writes 32 bytes; the
    // 12 extra lie past the end of the output, where later output replaces them.
    for (size_t i = 0; i < length; i += kCopyStride) std::memcpy(target + i, source + i, kCopyStride);
  } else if (distance == 1) {
    std::memset(target, *source, length);
  } else {
    // Byte by byte, because the source may include bytes written a moment ago: after "abc",
    // distance 3 and length 7 append "abcabca".
    for (size_t i = 0; i < length; ++i) target[i] = source[i];
  }
}

}  // namespace

class Inflater::Decoder {
 public:
  explicit Decoder(Format format)
      : format(format),
        state(format == Format::kGzip  ? &Decoder::ReadGzipHeader
              : format == Format::kRaw ? &Decoder::ReadBlockHeader
                                       : &Decoder::ReadZlibHeader) {}

  // Input left over when the output is full goes back to the caller and must come first in the
  // next call, because `in` may already hold a preview of it.
  Status Inflate(ByteView& input, ByteView& output) {
    TRY(failure);
    if (end >= kOutputLimit) SlideWindow();
    const size_t start = end;
    in.input = input;
    Step step = Step::kGoOn;
    while (step == Step::kGoOn) step = (this->*state)();
    input = std::exchange(in.input, {});
    // `state` still names the method that failed, which lets Unfinished() choose the error.
    if (step == Step::kCorrupt) return failure = Unfinished();
    UpdateChecksum();
    output = ByteView(window).subspan(start, end - start);
    return kOk;
  }

  // AfterStream is where a whole stream, or a whole gzip member, waits for more. A caller of
  // Inflate() must first go on until the view is empty, or the trailer may still be unread.
  Status Finish() const { return failure.Ok() && state == &Decoder::AfterStream ? kOk : Unfinished(); }

 private:
  enum class Step { kGoOn, kPause, kCorrupt };  // A pause is for more input, or for the output to be taken.
  using State = Step (Decoder::*)();

  // A match may start one byte below this limit and add kMaxMatch bytes. As a call's output starts
  // at kWindowSize or later, it comes to kMaxOutputPiece - 1 bytes at most.
  static constexpr size_t kOutputLimit = kWindowSize + kMaxOutputPiece - kMaxMatch;

  Step Enter(State next) {
    state = next;
    return Step::kGoOn;
  }

  Status Unfinished() const { return state == &Decoder::ReadGzipHeader ? kInvalidGzipHeader : kCorruptCompressedData; }

  // Shifts everything down by end - kWindowSize. With `end` at 98100 and a member begun at 90000,
  // the shift is 65332 and the member now starts at 24668, still 8100 bytes before the end. A
  // start that falls off the front becomes 0.
  void SlideWindow() {
    std::memmove(window.data(), &window[end - kWindowSize], kWindowSize);
    streamStart -= std::min(streamStart, end - kWindowSize);
    end = summed = kWindowSize;
  }

  // `summed` marks how far this has come, so it can run both in EndBlock() and at the end of a
  // call without counting a byte twice.
  void UpdateChecksum() {
    const ByteView fresh = ByteView(window).subspan(summed, end - summed);
    if (format == Format::kGzip) crc.Update(fresh);
    if (format == Format::kZlib) adler.Update(fresh);
    streamLength += static_cast<uint32_t>(fresh.size());
    summed = end;
  }

  // The wrappers.

  Step ReadZlibHeader() {
    // Waiting for two bytes holds up no raw stream: the shortest, an empty fixed block, has 3 + 7
    // = 10 bits.
    if (!in.Fetch(16)) return Step::kPause;
    // A match settles kZlibOrRaw as zlib, so the Adler-32 will be checked. Without one nothing is
    // dropped, and the same bits are read again as a block header.
    if (IsZlibHeader(in.PeekAt(0, 8), in.PeekAt(8, 8))) {
      in.Drop(16);
      format = Format::kZlib;
    } else if (format == Format::kZlib) {
      return Step::kCorrupt;
    }
    return Enter(&Decoder::ReadBlockHeader);
  }

  Step ReadGzipHeader() {
    if (!in.Fetch(8)) return Step::kPause;
    gzipHeader.Feed(static_cast<uint8_t>(in.Take(8)));
    if (!gzipHeader.HasGzipSignature()) return Step::kCorrupt;
    return gzipHeader.IsComplete() ? Enter(&Decoder::ReadBlockHeader) : Step::kGoOn;
  }

  Step ReadAdler() {
    if (!in.Fetch(32)) return Step::kPause;
    // zlib stores its checksum highest byte first, while TakeWord() reads the lowest first.
    return __builtin_bswap32(in.TakeWord()) == adler.Value() ? Enter(&Decoder::AfterStream) : Step::kCorrupt;
  }

  Step ReadCrc() {
    if (!in.Fetch(32)) return Step::kPause;
    return in.TakeWord() == crc.Value() ? Enter(&Decoder::ReadStreamLength) : Step::kCorrupt;
  }

  Step ReadStreamLength() {
    if (!in.Fetch(32)) return Step::kPause;
    return in.TakeWord() == streamLength ? Enter(&Decoder::AfterStream) : Step::kCorrupt;
  }

  Step AfterStream() {
    // The byte is looked for but not taken, since ReadGzipHeader() needs it as the first of the
    // next member.
    if (!in.Fetch(8)) return Step::kPause;
    if (format != Format::kGzip) return Step::kCorrupt;
    gzipHeader = {};
    crc = {};
    streamLength = 0;
    // Each member is a stream of its own, so its matches must not reach into the one before.
    streamStart = end;
    return Enter(&Decoder::ReadGzipHeader);
  }

  // Blocks (RFC 1951, 3.2.3).

  Step ReadBlockHeader() {
    if (!in.Fetch(3)) return Step::kPause;
    lastBlock = in.Take(1) != 0;
    switch (static_cast<BlockType>(in.Take(2))) {
      case BlockType::kStored: in.AlignToByte(); return Enter(&Decoder::ReadStoredLength);
      case BlockType::kFixed: return UseFixedCodes();
      case BlockType::kDynamic: return Enter(&Decoder::ReadCodeCounts);
    }
    // The two bits can also be 3, which deflate reserves.
    return Step::kCorrupt;
  }

  Step EndBlock() {
    if (!lastBlock) return Enter(&Decoder::ReadBlockHeader);
    in.AlignToByte();
    // The trailer may be read in the same call as the block's last bytes, before Inflate() gets to
    // sum them.
    UpdateChecksum();
    if (format == Format::kGzip) return Enter(&Decoder::ReadCrc);
    return Enter(format == Format::kZlib ? &Decoder::ReadAdler : &Decoder::AfterStream);
  }

  Step ReadStoredLength() {
    if (!in.Fetch(32)) return Step::kPause;
    storedLeft = in.Take(16);
    // The length is followed by its complement, so the two differ in all 16 bits: 0x0005 ^ 0xFFFA
    // = 0xFFFF.
    return (in.Take(16) ^ storedLeft) == kMaxStoredLength ? Enter(&Decoder::CopyStored) : Step::kCorrupt;
  }

  Step CopyStored() {
    const size_t room = kOutputLimit - std::min(end, kOutputLimit);
    const size_t copied = in.TakeBytes(MutableByteView(window).subspan(end, std::min(storedLeft, room)));
    end += copied;
    storedLeft -= copied;
    // An empty block ends at once. Otherwise the input or the room has run out, and the next call
    // goes on here.
    return storedLeft == 0 ? EndBlock() : Step::kPause;
  }

  // The codes of a dynamic block (RFC 1951, 3.2.7).

  Step ReadCodeCounts() {
    if (!in.Fetch(5 + 5 + 4)) return Step::kPause;
    literalCount = in.Take(5) + kFirstLengthSymbol;
    distanceCount = in.Take(5) + 1;
    codeLengthCount = in.Take(4) + 4;
    // Five bits can ask for up to 257 + 31 = 288 literal lengths and 32 distance lengths. The
    // check keeps both lists within `lengths`.
    if (literalCount > kLiteralSymbols || distanceCount > kDistanceSymbols) return Step::kCorrupt;
    // Only the first codeLengthCount entries of the order are sent; the others have to count as
    // zero.
    lengths = {};
    lengthsRead = 0;
    return Enter(&Decoder::ReadCodeLengthCode);
  }

  Step ReadCodeLengthCode() {
    for (; lengthsRead < codeLengthCount; ++lengthsRead) {
      if (!in.Fetch(3)) return Step::kPause;
      lengths[kCodeLengthOrder[lengthsRead]] = static_cast<uint8_t>(in.Take(3));
    }
    if (!codeLengths.Build(ByteView(lengths).first(kCodeLengthOrder.size()), PlainSymbol)) return Step::kCorrupt;
    lengthsRead = 0;
    return Enter(&Decoder::ReadCodeLengths);
  }

  Step ReadCodeLengths() {
    // Both lists are read as one, so a repeat may run from the literal lengths on into the
    // distance lengths.
    const MutableByteView all = MutableByteView(lengths).first(literalCount + distanceCount);
    while (lengthsRead < all.size()) {
      in.Refill();
      const Decoded symbol = codeLengths.Decode(in.PeekAt(0));
      const Range repeat = symbol.value < kRepeatPrevious ? Range{1, 0} : RepeatRange(symbol.value);
      // The code and its repeat bits are checked together before either is dropped, so a pause
      // leaves the symbol whole for the next call.
      if (!in.Has(symbol.codeBits + repeat.extraBits)) return Step::kPause;
      in.Drop(symbol.codeBits);
      const size_t count = repeat.base + in.Take(repeat.extraBits);
      if (symbol.Is(Decoded::kInvalid) || count > all.size() - lengthsRead) return Step::kCorrupt;
      // There is no previous length yet, and the index below would wrap.
      if (symbol.value == kRepeatPrevious && lengthsRead == 0) return Step::kCorrupt;
      const uint32_t length = symbol.value < kRepeatPrevious    ? symbol.value
                              : symbol.value == kRepeatPrevious ? all[lengthsRead - 1]
                                                                : 0;
      std::fill_n(&all[lengthsRead], count, length);
      lengthsRead += count;
    }
    // The tables are about to be replaced, so the next fixed block has to build its own again.
    hasFixedCodes = false;
    return UseCodes(all.first(literalCount), all.subspan(literalCount));
  }

  /// Such a block may be only ten bits long, so a run of them must not build the tables each time.
  Step UseFixedCodes() {
    if (std::exchange(hasFixedCodes, true)) return Enter(&Decoder::DecodeSymbols);
    return UseCodes(kFixedLiteralLengths, kFixedDistanceLengths);
  }

  Step UseCodes(ByteView literalLengths, ByteView distanceLengths) {
    // A block with no code for its end could never finish.
    const bool valid = literalLengths[kEndOfBlock] != 0 && literals.Build(literalLengths, LiteralOrLength) &&
                       distances.Build(distanceLengths, Distance);
    return valid ? Enter(&Decoder::DecodeSymbols) : Step::kCorrupt;
  }

  // The symbols of a block, where nearly all the time goes.

  Step DecodeSymbols() {
    // Copies, which the compiler can keep in registers while bytes are stored.
    BitReader bits = in;
    size_t position = end;
    const Step step = DecodeSymbolsFrom(bits, position);
    in = bits;
    // Written back before EndBlock(), which aligns `in` and sums the window up to `end`.
    end = position;
    return step == Step::kGoOn ? EndBlock() : step;
  }

  [[gnu::always_inline]] Step DecodeSymbolsFrom(BitReader& bits, size_t& position) {
    // One check per symbol is enough, as the window has room past the limit for a whole match and
    // the overshoot of CopyMatch().
    while (position < kOutputLimit) {
      bits.Refill();
      const Decoded symbol = literals.Decode(bits.PeekAt(0));
      // Decode() may have looked at bits that have not arrived, so its answer counts only if the
      // whole code is held.
      if (!bits.Has(symbol.codeBits)) return Step::kPause;
      if (symbol.Is(Decoded::kLiteral)) {
        bits.Drop(symbol.codeBits);
        window[position++] = static_cast<uint8_t>(symbol.value);
        continue;
      }
      if (!symbol.Is(Decoded::kRange)) {
        bits.Drop(symbol.codeBits);
        return symbol.Is(Decoded::kEnd) ? Step::kGoOn : Step::kCorrupt;
      }

      // A length and distance take at most 15 + 5 + 15 + 13 = 48 bits, so one Refill() serves for
      // both.
      const uint32_t lengthBits = symbol.codeBits + symbol.ExtraBits();
      const Decoded back = distances.Decode(bits.PeekAt(lengthBits));
      const uint32_t matchBits = lengthBits + back.codeBits + back.ExtraBits();
      if (!bits.Has(matchBits)) return Step::kPause;
      // Take a 7-bit code of base 13 with its one extra bit set, then a 5-bit code of base 17 with
      // three extra bits worth 5: lengthBits is 8, matchBits 16, the length 14 and the distance
      // 22.
      const size_t length = symbol.value + bits.PeekAt(symbol.codeBits, symbol.ExtraBits());
      const size_t distance = back.value + bits.PeekAt(lengthBits + back.codeBits, back.ExtraBits());
      // The distance check also keeps the copy off window bytes that were never written, such as
      // those before the first output.
      if (back.Is(Decoded::kInvalid) || distance > position - streamStart) return Step::kCorrupt;
      bits.Drop(matchBits);
      CopyMatch(&window[position], distance, length);
      position += length;
    }
    return Step::kPause;
  }

  Format format;
  State state;
  Status failure;
  BitReader in;

  GzipHeaderReader gzipHeader;
  Crc32 crc;
  Adler32 adler;
  uint32_t streamLength = 0;  // Modulo 2^32, as gzip records it.

  bool lastBlock = false;
  bool hasFixedCodes = false;
  size_t storedLeft = 0;
  size_t literalCount = 0;
  size_t distanceCount = 0;
  size_t codeLengthCount = 0;
  size_t lengthsRead = 0;
  // Holds the lengths of the code length code first, then those of the literal and distance codes.
  std::array<uint8_t, kLiteralSymbols + kDistanceSymbols> lengths;
  HuffmanDecoder<7> codeLengths;
  HuffmanDecoder<11> literals;
  HuffmanDecoder<9> distances;

  // The output, of which the last 32 KB are kept for matches.
  size_t streamStart = kWindowSize;  // No match reaches back before it.
  size_t summed = kWindowSize;
  size_t end = kWindowSize;
  std::array<uint8_t, kOutputLimit + kMaxMatch + kCopyStride> window;
};

Inflater::Inflater() = default;
Inflater::~Inflater() = default;

Status Inflater::Start(Format format) {
  decoder = MakeUnique<Decoder>(format);
  return decoder ? kOk : kOutOfMemory;
}

void Inflater::Reset() { decoder.reset(); }

Status Inflater::Inflate(ByteView& input, ByteView& output) {
  // The decoder sets the view only on success, so a failed call leaves it empty.
  output = {};
  return decoder ? decoder->Inflate(input, output) : kFailed;
}

Status Inflater::Finish() const { return decoder ? decoder->Finish() : kFailed; }

}  // namespace tamble
