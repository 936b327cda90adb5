/*
 * Finds the bounds of BER and DER elements and decodes their primitive values. Scan sends definite
 * lengths to ScanDerElement, and for the indefinite form walks the value to find its end. The
 * resulting BerElement is a pair of views, and its typed readers check presence and tag before
 * they decode. Tags are taken as one byte throughout. A failed scan may leave the reader partway
 * through an element, so it is not a point to resume from.
 */
#include "cert/der/ber_element.h"

#include "cert/der/oid_codec.h"

namespace tamble {
namespace {

constexpr uint8_t kLongLength = 0x80;  // Alone, it marks the indefinite form.
constexpr size_t kMaxLengthBytes = 4;
constexpr size_t kIndefiniteHeaderSize = 2;
constexpr size_t kEndOfContentsSize = 2;

// Declared early because Scan and SkipConstructedValue call each other.
bool Scan(ByteReader& in, BerElement& element, int depth);

/// Moves past the elements of a constructed value, and past its end.
bool SkipConstructedValue(ByteReader& in, int depth) {
  for (BerElement inner; Scan(in, inner, depth + 1);) {
    // The end mark 00 00 scans as an element with tag 0 and no content. The size check tells it
    // from a tag 0 element that has content.
    if (inner.Tag() == 0 && inner.Bytes().size() == kEndOfContentsSize) return true;
  }
  return false;
}

/// A primitive value of indefinite length is not valid BER. It deliberately ends at two bytes that are each 00 or 20.
bool SkipPrimitiveValue(ByteReader& in) {
  size_t run = 0;
  for (uint8_t byte = 0; run < kEndOfContentsSize && in.ReadUInt8(byte).Ok();) {
    // Any other byte restarts the run: in 41 00 42 00 00 the first 00 does not count, and the
    // value ends after the last two.
    run = (byte & ~tag::kConstructed) == 0 ? run + 1 : 0;
  }
  return run == kEndOfContentsSize;
}

bool Scan(ByteReader& in, BerElement& element, int depth) {
  // The second byte decides the form. A definite element is stepped over by its length without a
  // look inside, so only nested indefinite ones use up depth.
  if (in.PeekByteAt(in.Position() + 1) != kLongLength) return ScanDerElement(in, element);
  if (depth >= kMaxAsn1Depth) return false;

  const ByteView start = in.Rest();
  uint8_t identifier = 0;
  if (in.ReadUInt8(identifier).Failed() || in.Skip(1).Failed()) return false;
  const bool constructed = (identifier & tag::kConstructed) != 0;
  if (!(constructed ? SkipConstructedValue(in, depth) : SkipPrimitiveValue(in))) return false;
  const ByteView bytes = start.first(start.size() - in.Remaining());
  // Cuts the end mark, then the tag and 80. From 30 80 05 00 00 00 the element has all six bytes
  // and the content is 05 00.
  element = {bytes, bytes.first(bytes.size() - kEndOfContentsSize).subspan(kIndefiniteHeaderSize)};
  return true;
}

bool HasShortestLength(const BerElement& element) {
  const size_t length = element.Content().size();
  size_t width = 0;
  for (size_t rest = length; rest != 0; rest >>= 8) ++width;
  const size_t lengthBytes = length < kLongLength ? 1 : 1 + width;
  // A content of 200 bytes needs the length 81 C8, 203 bytes in all. Written as 82 00 C8 it makes
  // 204 and is refused.
  return element.Bytes().size() == 1 + lengthBytes + length;
}

bool IsDer(ByteView bytes, int depth) {
  if (depth >= kMaxAsn1Depth) return false;
  ByteReader in(bytes);
  for (BerElement element; !in.AtEnd();) {
    // ScanDerElement already refuses the indefinite form, so only the width of the length is left
    // to check.
    if (!ScanDerElement(in, element) || !HasShortestLength(element)) return false;
    if (element.IsConstructed() && !IsDer(element.Content(), depth + 1)) return false;
  }
  return true;
}

}  // namespace

Status BerElement::Expect(uint8_t tag) const {
  if (!IsPresent()) return kDerBadElement;
  return Tag() == tag ? kOk : kDerBadContent;
}

Status BerElement::ReadWhole(ByteBufferBase& out) const { return IsPresent() ? out.Assign(bytes) : kDerBadElement; }

Status BerElement::ReadContent(ByteView& out) const {
  if (!IsPresent()) return kDerBadElement;
  // Such a tag goes on in further bytes, which the scanners would have read as the length.
  if ((Tag() & tag::kNumberMask) == tag::kNumberMask) return kDerBadContent;
  out = content;
  return kOk;
}

Status BerElement::ReadContent(ByteBufferBase& out) const {
  ByteView view;
  TRY(ReadContent(view));
  return out.Assign(view);
}

Status BerElement::ReadInteger(int32_t& value, uint8_t expected) const {
  TRY(Expect(expected));
  ByteView digits = content;
  // Zeros are dropped only while more than four bytes remain, so 00 80 keeps its zero and reads as
  // 128.
  for (; digits.size() > sizeof value; digits = digits.subspan(1)) {
    if (digits[0] != 0) return kDerBadContent;
  }
  // A zero byte that kept a positive value positive was taken: without room for it, the value does not fit.
  if (digits.size() < content.size() && digits[0] >= 0x80) return kDerBadContent;
  // Starting from all ones extends the sign of a negative value: FE becomes FFFFFFFE, which is -2.
  uint32_t bits = !digits.empty() && digits[0] >= 0x80 ? UINT32_MAX : 0;
  for (const uint8_t byte : digits) bits = bits << 8 | byte;
  value = static_cast<int32_t>(bits);
  return kOk;
}

Status BerElement::ReadCount(int32_t& value) const {
  TRY(Expect(tag::kInteger));
  // Refusing empty and negative content first leaves size as the one reason for ReadInteger to
  // fail below.
  if (content.empty() || content[0] >= 0x80) return kDerBadContent;
  // Being positive, it fails only for want of room.
  if (ReadInteger(value).Failed()) value = INT32_MAX;
  return kOk;
}

Status BerElement::ReadIntegerBytes(ByteBufferBase& out) const {
  TRY(Expect(tag::kInteger));
  // Only one zero goes: 00 C3 gives C3, and the number 0, encoded as 00, gives an empty buffer.
  return out.Assign(!content.empty() && content[0] == 0 ? content.subspan(1) : content);
}

Status BerElement::ReadOid(ByteBufferBase& text, uint8_t expected) const {
  TRY(Expect(expected));
  return DecodeOidContent(content, text);
}

Status BerElement::ReadBitString(ByteView& out, size_t* bitCount, uint8_t expected) const {
  TRY(Expect(expected));
  ByteView view;
  TRY(ReadContent(view));
  // At most 7 unused bits, and none without a byte to hold them (X.690, 8.6.2.2 and 8.6.2.3).
  constexpr uint8_t kMaxUnusedBits = 7;
  if (view.empty() || view[0] > kMaxUnusedBits || (view.size() == 1 && view[0] != 0)) return kDerBadContent;
  out = view.subspan(1);
  // For the content 03 A8 this is 8 * 1 - 3 = 5 bits. The unused bits stay in the output as they
  // were.
  if (bitCount != nullptr) *bitCount = 8 * out.size() - view[0];
  return kOk;
}

Status BerElement::ReadBitString(ByteBufferBase& out, size_t* bitCount, uint8_t expected) const {
  ByteView view;
  TRY(ReadBitString(view, bitCount, expected));
  return out.Assign(view);
}

bool DerDecodeLength(ByteReader& in, size_t& length) {
  if (in.ReadUInt8(length).Failed()) return false;
  if (length < kLongLength) return true;
  const size_t width = length - kLongLength;
  ByteView digits;
  // A width of 0 is the indefinite form. For 82 01 00 the width is 2 and the length 256.
  if (width == 0 || width > kMaxLengthBytes || in.ReadView(width, digits).Failed()) return false;
  length = static_cast<size_t>(LoadBE(digits));
  return true;
}

bool ScanDerElement(ByteReader& in, BerElement& element) {
  const ByteView start = in.Rest();
  size_t length = 0;
  ByteView content;
  // The order follows the encoding: tag, length, content. A length beyond the remaining bytes
  // fails in ReadView.
  if (in.Skip(1).Failed() || !DerDecodeLength(in, length) || in.ReadView(length, content).Failed()) return false;
  element = {start.first(start.size() - in.Remaining()), content};
  return true;
}

bool ScanBerElement(ByteReader& in, BerElement& element) { return Scan(in, element, 0); }

bool IsSingleBerElement(ByteView bytes) {
  ByteReader in(bytes);
  BerElement element;
  return ScanBerElement(in, element) && in.AtEnd();
}

bool IsDerEncoded(ByteView bytes) { return IsDer(bytes, 0); }

}  // namespace tamble
