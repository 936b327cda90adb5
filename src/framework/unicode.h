#pragma once

// UTF-8 (RFC 3629) and UTF-16. Cut, overlong and surrogate sequences and unpaired surrogates are malformed.

#include "framework/byte_buffer.h"

namespace tamble {

inline constexpr char32_t kLastCodePoint = 0x10FFFF;

constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool IsScalarValue(char32_t c) { return c <= kLastCodePoint && !IsHighSurrogate(c) && !IsLowSurrogate(c); }
constexpr char32_t CombineSurrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10 | (low - 0xDC00));
}

/// Takes one character off the front of `utf8`. False when it is empty or malformed there.
bool TakeUtf8(ByteView& utf8, char32_t& character);

bool IsUtf8(ByteView bytes);

/// Append one character; kCharsetConversionFailed for a value that is none.
Status AppendUtf8(ByteBufferBase& out, char32_t character);
Status AppendUtf16Le(ByteBufferBase& out, char32_t character);

/// The same in a code page, which may only have a substitute for it.
Status AppendInCodePage(ByteBufferBase& out, char32_t character, uint32_t codePage);

/// Append the converted text to `out`, which must be another buffer; kCharsetConversionFailed for malformed input.
Status ConvertUtf8ToUtf16Le(ByteBufferBase& out, ByteView utf8);
/// An odd last byte is ignored.
Status ConvertUtf16LeToUtf8(ByteBufferBase& out, ByteView utf16);

/// Convert the contents in place; malformed input is kCharsetConversionFailed and leaves them as they were.
Status Utf8ToUtf16Le(ByteBufferBase& buffer);
Status Utf8ToUtf16Be(ByteBufferBase& buffer);
Status Utf16LeToUtf8(ByteBufferBase& buffer);
Status Utf16BeToUtf8(ByteBufferBase& buffer);

/// Turns the byte order of every UTF-16 unit round; leaves bytes of odd length alone.
void SwapBytePairs(MutableByteView bytes);

}  // namespace tamble
