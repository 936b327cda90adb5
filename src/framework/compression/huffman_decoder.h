#pragma once

#include "framework/compression/deflate_format.h"

namespace tamble::deflate {

/// What the next bits of the stream mean.
struct Decoded {
  enum Kind : uint8_t { kLiteral = 0x10, kRange = 0x20, kEnd = 0x40, kInvalid = 0x80 };

  bool Is(Kind kind) const { return (kindAndExtraBits & kind) != 0; }
  uint32_t ExtraBits() const { return kindAndExtraBits & 0x0F; }

  uint16_t value = 0;  ///< The literal, or the base of the range.
  uint8_t kindAndExtraBits = kInvalid;
  uint8_t codeBits = 0;
};

/// Decodes one prefix code. Codes of up to `kTableBits` bits take one look-up; the rare longer ones, a search.
template <uint32_t kTableBits>
class HuffmanDecoder {
 public:
  /// False unless the lengths describe a complete code, a lone code of one bit (RFC 1951, 3.2.7) or no code.
  bool Build(ByteView lengths, Decoded (&meaning)(uint32_t symbol)) {
    constexpr uint32_t kWhole = 1U << kMaxCodeBits;
    uint32_t used = 0;
    uint32_t longest = 0;
    for (const uint32_t length : lengths) {
      if (length != 0) used += kWhole >> length;
      longest = std::max(longest, length);
    }
    if (used > kWhole || (used < kWhole && longest > 1)) return false;

    table.fill({});
    longCount = 0;
    ForEachCode(lengths, [&](uint32_t symbol, uint32_t code, uint32_t length) {
      Decoded decoded = meaning(symbol);
      decoded.codeBits = static_cast<uint8_t>(length);
      if (length > kTableBits) {
        longCodes[longCount] = {decoded, static_cast<uint16_t>(code), table[code & kTableMask].value};
        table[code & kTableMask].value = ++longCount;
        return;
      }
      for (uint32_t index = code; index < table.size(); index += 1U << length) table[index] = decoded;
    });
    return true;
  }

  /// The code in the low bits. The result counts only if that many bits were real.
  Decoded Decode(uint32_t bits) const {
    const Decoded decoded = table[bits & kTableMask];
    if (decoded.codeBits != 0) [[likely]]
      return decoded;
    for (uint32_t link = decoded.value; link != 0; link = longCodes[link - 1].next) {
      const LongCode& candidate = longCodes[link - 1];
      if ((bits & ((1U << candidate.decoded.codeBits) - 1)) == candidate.code) return candidate.decoded;
    }
    return {.codeBits = 1};  // Only the incomplete codes have gaps, and their first bit shows it.
  }

 private:
  static constexpr uint32_t kTableMask = (1U << kTableBits) - 1;

  /// The long codes that share their first bits form a chain, which starts at the `value` of their table entry.
  struct LongCode {
    Decoded decoded;
    uint16_t code;
    uint16_t next;  // Counted from 1; 0 ends the chain.
  };

  std::array<Decoded, 1U << kTableBits> table;
  std::array<LongCode, kFixedLiteralLengths.size()> longCodes;
  uint16_t longCount = 0;
};

}  // namespace tamble::deflate
