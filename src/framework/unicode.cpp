#include "framework/unicode.h"

#include <bit>

#include "framework/byte_reader.h"
#include "framework/code_page.h"

namespace tamble {
namespace {

/// The lowest character that needs 1, 2, 3 and 4 bytes of UTF-8.
constexpr char32_t kLowestOfLength[] = {0, 0x80, 0x800, 0x10000};

size_t Utf8Length(char32_t character) {
  return std::upper_bound(std::begin(kLowestOfLength), std::end(kLowestOfLength), character) - kLowestOfLength;
}

Status AppendUnit(char32_t unit, ByteBufferBase& out) {
  uint8_t bytes[2];
  StoreLE(unit, bytes);
  return out.Append(bytes);
}

}  // namespace

bool TakeUtf8(ByteView& utf8, char32_t& character) {
  if (utf8.empty()) return false;
  const size_t leadingOnes = std::countl_one(utf8[0]);
  const size_t length = std::max<size_t>(leadingOnes, 1);
  if (leadingOnes == 1 || length > std::min(utf8.size(), std::size(kLowestOfLength))) return false;
  character = utf8[0] & 0x7F >> leadingOnes;
  for (const uint8_t byte : utf8.subspan(1, length - 1)) {
    if ((byte & 0xC0) != 0x80) return false;
    character = character << 6 | (byte & 0x3F);
  }
  utf8 = utf8.subspan(length);
  return IsScalarValue(character) && Utf8Length(character) == length;
}

bool IsUtf8(ByteView bytes) {
  for (char32_t character = 0; !bytes.empty();) {
    if (!TakeUtf8(bytes, character)) return false;
  }
  return true;
}

Status AppendUtf8(ByteBufferBase& out, char32_t character) {
  if (!IsScalarValue(character)) return kCharsetConversionFailed;
  constexpr uint8_t kLeadMarks[] = {0x00, 0xC0, 0xE0, 0xF0};
  const size_t length = Utf8Length(character);
  MutableByteView bytes;
  TRY(out.Extend(length, bytes));
  for (size_t i = length - 1; i > 0; --i, character >>= 6) bytes[i] = 0x80 | (character & 0x3F);
  bytes[0] = static_cast<uint8_t>(kLeadMarks[length - 1] | character);
  return kOk;
}

Status AppendUtf16Le(ByteBufferBase& out, char32_t character) {
  if (!IsScalarValue(character)) return kCharsetConversionFailed;
  if (character < 0x10000) return AppendUnit(character, out);
  TRY(AppendUnit(0xD800 + ((character - 0x10000) >> 10), out));
  return AppendUnit(0xDC00 + (character & 0x3FF), out);
}

Status AppendInCodePage(ByteBufferBase& out, char32_t character, uint32_t codePage) {
  ByteBuffer20 converted;
  TRY(AppendUtf16Le(converted, character));
  TRY(AssignFromWide(converted, converted, codePage));
  return out.Append(converted);
}

Status ConvertUtf8ToUtf16Le(ByteBufferBase& out, ByteView utf8) {
  while (!utf8.empty()) {
    char32_t character = 0;
    if (!TakeUtf8(utf8, character)) return kCharsetConversionFailed;
    TRY(AppendUtf16Le(out, character));
  }
  return kOk;
}

Status ConvertUtf16LeToUtf8(ByteBufferBase& out, ByteView utf16) {
  ByteReader in(utf16);
  for (uint16_t unit = 0; in.ReadUInt16Le(unit).Ok();) {
    uint16_t low = 0;
    const bool paired = IsHighSurrogate(unit) && in.ReadUInt16Le(low).Ok() && IsLowSurrogate(low);
    TRY(AppendUtf8(out, paired ? CombineSurrogates(unit, low) : unit));
  }
  return kOk;
}

Status Utf8ToUtf16Le(ByteBufferBase& buffer) {
  ByteBufferBase::Scratch converted(buffer);
  TRY(ConvertUtf8ToUtf16Le(converted, buffer.View()));
  return buffer.Assign(converted);
}

Status Utf8ToUtf16Be(ByteBufferBase& buffer) {
  TRY(Utf8ToUtf16Le(buffer));
  SwapBytePairs(buffer.MutableView());
  return kOk;
}

Status Utf16LeToUtf8(ByteBufferBase& buffer) {
  ByteBufferBase::Scratch converted(buffer);
  TRY(ConvertUtf16LeToUtf8(converted, buffer.View()));
  return buffer.Assign(converted);
}

Status Utf16BeToUtf8(ByteBufferBase& buffer) {
  SwapBytePairs(buffer.MutableView());
  const Status status = Utf16LeToUtf8(buffer);
  if (status.Failed()) SwapBytePairs(buffer.MutableView());
  return status;
}

void SwapBytePairs(MutableByteView bytes) {
  if (bytes.size() % 2 != 0) return;
  for (size_t i = 0; i < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
}

}  // namespace tamble
