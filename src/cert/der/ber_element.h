#pragma once

#include "cert/cert_status.h"
#include "cert/der/tags.h"
#include "framework/byte_reader.h"

namespace tamble {

/// Elements nested deeper than this are refused, so that a stranger's bytes cannot exhaust the stack.
inline constexpr int kMaxAsn1Depth = 64;

/// A view of one ASN.1 element, in bytes that someone else owns. A default one stands for a missing element: it has no
/// bytes, and reading it gives kDerBadElement. Each typed reader takes the tag of its type, or the one it is given.
class BerElement {
 public:
  BerElement() = default;
  BerElement(ByteView bytes, ByteView content) : bytes(bytes), content(content) {}

  bool IsPresent() const { return !bytes.empty(); }
  /// 0 for a missing element.
  uint8_t Tag() const { return IsPresent() ? bytes[0] : 0; }
  bool IsConstructed() const { return (Tag() & tag::kConstructed) != 0; }
  /// Tag, length and content.
  ByteView Bytes() const { return bytes; }
  ByteView Content() const { return content; }

  /// kOk when the element is there with this tag; kDerBadElement when it is missing, kDerBadContent for another tag.
  /// The readers below that take a tag check it this way first.
  Status Expect(uint8_t tag) const;

  /// Copies tag, length and content.
  Status ReadWhole(ByteBufferBase& out) const;
  /// Any tag. kDerBadContent for a tag of several bytes.
  Status ReadContent(ByteView& out) const;
  Status ReadContent(ByteBufferBase& out) const;
  /// A value that fits 32 bits, after any leading zeros; empty content is 0. A value that does not fit is
  /// kDerBadContent.
  Status ReadInteger(int32_t& value, uint8_t expected = tag::kInteger) const;
  /// An INTEGER (0..MAX), as RFC 5280 writes its counts. One beyond 32 bits reads as INT32_MAX, as no count gets there.
  Status ReadCount(int32_t& value) const;
  /// The content of an INTEGER less one leading zero.
  Status ReadIntegerBytes(ByteBufferBase& out) const;
  /// Dotted decimal text.
  Status ReadOid(ByteBufferBase& text, uint8_t expected = tag::kOid) const;
  /// The content after the count of unused bits.
  Status ReadBitString(ByteView& out, size_t* bitCount = nullptr, uint8_t expected = tag::kBitString) const;
  Status ReadBitString(ByteBufferBase& out, size_t* bitCount = nullptr, uint8_t expected = tag::kBitString) const;

 private:
  ByteView bytes;
  ByteView content;
};

/// Reads a definite length of at most four bytes. False for the indefinite form too.
bool DerDecodeLength(ByteReader& in, size_t& length);

/// Takes the next element, which must have a definite length.
bool ScanDerElement(ByteReader& in, BerElement& element);

/// Takes the next element, of definite or indefinite length. The content excludes the end-of-contents octets.
bool ScanBerElement(ByteReader& in, BerElement& element);

/// Whether the bytes are one element and nothing more.
bool IsSingleBerElement(ByteView bytes);

/// Whether the bytes are elements back to back, each with a definite length in the fewest bytes, and so is everything
/// inside each constructed one (X.690, 10.1): the one encoding that a signature or a digest of them can stand for.
bool IsDerEncoded(ByteView bytes);

}  // namespace tamble
