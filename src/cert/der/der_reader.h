#pragma once

// Reading the n-th of several DER elements that lie back to back; the indefinite length is refused. A malformed element
// before the wanted one is kDerBadContent; a malformed or missing wanted one is kDerBadElement. Each call walks from
// the start: Asn1Node suits longer structures. Deliberately, the integer, identifier and bit-string reads here take any
// tag and report it; BerElement's own readers check it.

#include "cert/der/ber_element.h"

namespace tamble {

/// The size of the first element with its header; 0 when it is malformed or incomplete.
size_t DerElementSize(ByteView der);

Status DerElementAt(ByteView der, size_t n, BerElement& element);

Status DerReadElementAt(ByteView der, size_t n, ByteBufferBase& content, uint8_t* tag = nullptr);
Status DerReadIntegerAt(ByteView der, size_t n, int32_t& value, uint8_t* tag = nullptr);
Status DerReadIntegerBytesAt(ByteView der, size_t n, ByteBufferBase& out);
/// Dots before the first element are deliberately passed over.
Status DerReadOidAt(ByteView der, size_t n, ByteBufferBase& text, uint8_t* tag = nullptr);
Status DerReadBitStringAt(ByteView der, size_t n, ByteBufferBase& out, size_t* bitCount = nullptr,
                          uint8_t* tag = nullptr);

/// Narrows `der` past the header of its first element; what follows that element stays. Any failure is kDerBadContent.
Status DerUnwrap(ByteView& der, uint8_t* tag = nullptr);

}  // namespace tamble
