/*
 * Builds DER by appending to one buffer, each header ahead of its content. Where the content size
 * is known the header is written directly. A constructed element starts instead with a two-byte
 * placeholder whose offset goes on `openElements`; closing it pops that offset and, in the
 * definite form, swaps in a header with the real length. Elements therefore close in the reverse
 * order of opening.
 */
#include "cert/der/der_writer.h"

#include <bit>

#include "cert/der/oid_codec.h"

namespace tamble {
namespace {

constexpr uint8_t kLongLength = 0x80;  // Alone, it marks the indefinite form.
constexpr size_t kOpenHeaderSize = 2;

// 300 has 9 significant bits, so it takes two digits and comes out as 82 01 2C; 127 still fits the
// single-byte form.
Status DerEncodeLength(size_t length, ByteBufferBase& out) {
  if (length > kMaxSize) return kDerWriteFailed;
  if (length < kLongLength) return out.AppendByte(static_cast<uint8_t>(length));
  const size_t width = (std::bit_width(length) + 7) / 8;
  MutableByteView digits;
  TRY(out.AppendByte(static_cast<uint8_t>(kLongLength | width)));
  TRY(out.Extend(width, digits));
  StoreBE(length, digits);
  return kOk;
}

/// Puts a header in front of the bytes from `start` on.
Status InsertHeader(DerWriter& writer, size_t start, uint8_t tag) {
  ByteBufferBase& out = writer.output;
  const size_t end = out.Length();
  // The width of the length field depends on the content, so the header is built at the end and
  // then rotated to the front.
  TRY(DerAppendHeader(writer, tag, end - start));
  std::rotate(out.begin() + start, out.begin() + end, out.end());
  return kOk;
}

/// Two's complement without the leading bytes that only repeat the sign.
ByteView WithoutSignPadding(ByteView digits) {
  while (digits.size() > 1 && digits[0] == (digits[1] < 0x80 ? 0x00 : 0xFF)) digits = digits.subspan(1);
  return digits;
}

// For an INTEGER the zero keeps a high first bit from reading as a minus sign; for a BIT STRING it
// is the count of unused bits.
Status AppendAfterZero(DerWriter& writer, ByteView bytes, uint8_t tag) {
  TRY(DerAppendHeader(writer, tag, bytes.size() + 1));
  return writer.output.AppendAll({'\0', bytes});
}

}  // namespace

Status DerAppendHeader(DerWriter& writer, uint8_t tag, size_t contentLength) {
  TRY(writer.output.AppendByte(tag));
  return DerEncodeLength(contentLength, writer.output);
}

Status DerAppendElement(DerWriter& writer, ByteView content, uint8_t tag) {
  TRY(DerAppendHeader(writer, tag, content.size()));
  return writer.output.Append(content);
}

Status DerAppendInteger(DerWriter& writer, int32_t value, uint8_t tag) {
  uint8_t digits[sizeof value];
  StoreBE(static_cast<uint32_t>(value), digits);
  // 128 is 00 00 00 80 and keeps one zero, 00 80, or it would read as -128; -1 shrinks to FF.
  return DerAppendElement(writer, WithoutSignPadding(digits), tag);
}

Status DerAppendIntegerBytes(DerWriter& writer, ByteView magnitude) {
  if (magnitude.empty()) return kDerWriteFailed;
  if (magnitude[0] >= 0x80) return AppendAfterZero(writer, magnitude, tag::kInteger);
  return DerAppendElement(writer, WithoutSignPadding(magnitude), tag::kInteger);
}

Status DerAppendOid(DerWriter& writer, std::string_view dotted, uint8_t tag) {
  ByteBuffer content;
  TRY(EncodeOidContent(dotted, content));
  return DerAppendElement(writer, content, tag);
}

Status DerAppendBitString(DerWriter& writer, ByteView bytes, uint8_t tag) {
  return AppendAfterZero(writer, bytes, tag);
}

Status DerAppendBoolean(DerWriter& writer, bool value, uint8_t tag) {
  const uint8_t content = value ? 0xFF : 0x00;
  return DerAppendElement(writer, {&content, 1}, tag);
}

Status DerAppendEmpty(DerWriter& writer, uint8_t tag) { return DerAppendHeader(writer, tag, 0); }

Status DerWrapInTag(DerWriter& writer, uint8_t tag) {
  // A header put in at 0 would shift every offset recorded in `openElements`.
  return writer.openElements.IsEmpty() ? InsertHeader(writer, 0, tag) : kDerWriteFailed;
}

Status DerOpenConstructed(DerWriter& writer, uint8_t tag) {
  TRY(writer.openElements.Append(writer.output.Length()));
  const uint8_t header[kOpenHeaderSize] = {tag, kLongLength};
  return writer.output.Append(header);
}

Status DerCloseConstructed(DerWriter& writer, bool indefinite) {
  if (writer.openElements.IsEmpty()) return kDerWriteFailed;
  const size_t start = *writer.openElements.Last();
  writer.openElements.Truncate(writer.openElements.Count() - 1);
  // The 0x80 written on opening stays as the length, and tag 0 with length 0 ends the content.
  if (indefinite) return DerAppendEmpty(writer, 0);

  const uint8_t tag = writer.output.View()[start];
  // Only bytes from `start` on move, so the offsets of the outer open elements stay right.
  TRY(writer.output.Erase(start, kOpenHeaderSize));
  return InsertHeader(writer, start, tag);
}

Status DerCloseSeveral(DerWriter& writer, size_t count) {
  while (count-- > 0) TRY(DerCloseConstructed(writer));
  return kOk;
}

}  // namespace tamble
