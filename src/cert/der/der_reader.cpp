/*
 * Reads the element at a given position, counted from 0, in a row of definite-length elements.
 * Each call scans from the start of the bytes, and Locate also reports the tag that was found.
 * Functions with a tag output accept whatever tag is there, so that implicitly tagged values can
 * be read, and leave its check to the caller.
 */
#include "cert/der/der_reader.h"

namespace tamble {
namespace {

Status Locate(ByteView der, size_t n, BerElement& element, uint8_t* tag) {
  TRY(DerElementAt(der, n, element));
  // Set before the value is decoded, so the caller learns the tag even when decoding then fails.
  if (tag != nullptr) *tag = element.Tag();
  return kOk;
}

}  // namespace

size_t DerElementSize(ByteView der) {
  BerElement element;
  return DerElementAt(der, 0, element).Ok() ? element.Bytes().size() : 0;
}

Status DerElementAt(ByteView der, size_t n, BerElement& element) {
  ByteReader in(der);
  for (BerElement skipped; n > 0; --n) {
    // The two errors differ: kDerBadContent for an element on the way, kDerBadElement for the
    // wanted one, as when the row ends just before it.
    if (!ScanDerElement(in, skipped)) return kDerBadContent;
  }
  return ScanDerElement(in, element) ? kOk : kDerBadElement;
}

Status DerReadElementAt(ByteView der, size_t n, ByteBufferBase& content, uint8_t* tag) {
  BerElement element;
  TRY(Locate(der, n, element, tag));
  return element.ReadContent(content);
}

Status DerReadIntegerAt(ByteView der, size_t n, int32_t& value, uint8_t* tag) {
  BerElement element;
  TRY(Locate(der, n, element, tag));
  // Passing the element's own tag makes the tag check succeed for any element present.
  return element.ReadInteger(value, element.Tag());
}

Status DerReadIntegerBytesAt(ByteView der, size_t n, ByteBufferBase& out) {
  BerElement element;
  TRY(DerElementAt(der, n, element));
  // Unlike its neighbours, this one insists on the INTEGER tag.
  return element.ReadIntegerBytes(out);
}

Status DerReadOidAt(ByteView der, size_t n, ByteBufferBase& text, uint8_t* tag) {
  BerElement element;
  TRY(Locate(AsBytes(TrimmedFront(AsText(der), ".")), n, element, tag));
  return element.ReadOid(text, element.Tag());
}

Status DerReadBitStringAt(ByteView der, size_t n, ByteBufferBase& out, size_t* bitCount, uint8_t* tag) {
  BerElement element;
  TRY(Locate(der, n, element, tag));
  return element.ReadBitString(out, bitCount, element.Tag());
}

Status DerUnwrap(ByteView& der, uint8_t* tag) {
  BerElement element;
  ByteView content;
  if (Locate(der, 0, element, tag).Failed() || element.ReadContent(content).Failed()) return kDerBadContent;
  // Only the header is removed, so whatever follows the element stays in view: 30 02 05 00 04 00
  // becomes 05 00 04 00. On failure the view is not moved.
  der = der.subspan(element.Bytes().size() - content.size());
  return kOk;
}

}  // namespace tamble
