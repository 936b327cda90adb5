#pragma once

#include "cert/cert_status.h"
#include "cert/der/tags.h"
#include "framework/byte_reader.h"

namespace tamble {

/// Elements nested deeper than this are refused, so that a stranger's bytes cannot exhaust the stack.
inline constexpr int kMaxAsn1Depth = 64;

/// A view of one ASN.1 element, in bytes that someone else owns. A default one stands for a missing element: it has no
/// bytes, and reading it gives kDerBadElement. The readers take any tag unless they say otherwise.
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

  /// Copies tag, length and content.
  Status ReadWhole(ByteBufferBase& out) const;
  /// kDerBadContent for a tag of several bytes.
  Status ReadContent(ByteView& out) const;
  Status ReadContent(ByteBufferBase& out) const;
  /// Up to four bytes after any leading zeros; empty content is 0.
  Status ReadInteger(int32_t& value) const;
  /// The content of an INTEGER, and of nothing else, less one leading zero.
  Status ReadIntegerBytes(ByteBufferBase& out) const;
  /// Dotted decimal text.
  Status ReadOid(ByteBufferBase& text) const;
  /// The content after the count of unused bits.
  Status ReadBitString(ByteView& out, size_t* bitCount = nullptr) const;
  Status ReadBitString(ByteBufferBase& out, size_t* bitCount = nullptr) const;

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

}  // namespace tamble
