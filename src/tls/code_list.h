#pragma once

#include <bitset>

#include "framework/byte_stream.h"
#include "framework/vector.h"

namespace tamble {

/// Cipher suites, groups, signature schemes or versions, most wanted first.
using CodeList = Vector<uint16_t>;

/// Replaces `codes` with the big-endian 16-bit numbers that fill `bytes`.
Status DecodeCodeList(ByteView bytes, CodeList& codes);
/// The same for a body that holds a 16-bit length, the numbers, and nothing else.
Status ReadCodeList(ByteView body, CodeList& codes);
/// Writes the numbers behind their length in bytes.
Status WriteCodeList(ByteStream& out, const CodeList& codes, size_t lengthWidth = 2);

/// The first of `preferred` that `supported` holds too, or 0.
uint16_t FirstCommonCode(const CodeList& preferred, const CodeList& supported);

/// One bit for each 16-bit code, so that finding a code twice costs the same however many there are.
using CodeSet = std::bitset<1 << 16>;

/// Marks the code, and gives whether it was marked already.
inline bool SeenBefore(CodeSet& seen, uint16_t code) {
  const bool before = seen.test(code);
  seen.set(code);
  return before;
}

}  // namespace tamble
