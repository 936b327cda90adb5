#pragma once

#include "cert/cert_status.h"
#include "cert/der/tags.h"
#include "framework/byte_buffer.h"
#include "framework/vector.h"

namespace tamble {

/// DER in the making. Private keys pass through it, so it wipes what it leaves.
struct DerWriter {
  SecureByteBuffer output;
  /// Where each constructed element that is still open starts, the innermost last.
  Vector<size_t> openElements;
};

/// A tag and the shortest length field.
Status DerAppendHeader(DerWriter& writer, uint8_t tag, size_t contentLength);
/// `content` must not view the writer's own output.
Status DerAppendElement(DerWriter& writer, ByteView content, uint8_t tag);
/// In the fewest bytes of two's complement.
Status DerAppendInteger(DerWriter& writer, int32_t value, uint8_t tag = tag::kInteger);
/// A non-negative INTEGER from its big-endian magnitude; kDerWriteFailed for no bytes.
Status DerAppendIntegerBytes(DerWriter& writer, ByteView magnitude);
Status DerAppendOid(DerWriter& writer, std::string_view dotted, uint8_t tag = tag::kOid);
/// Whole bytes: no bits are unused.
Status DerAppendBitString(DerWriter& writer, ByteView bytes, uint8_t tag = tag::kBitString);
Status DerAppendBoolean(DerWriter& writer, bool value, uint8_t tag = tag::kBoolean);
Status DerAppendEmpty(DerWriter& writer, uint8_t tag = tag::kNull);

/// Makes the whole output the content of one element. Nothing may be open.
Status DerWrapInTag(DerWriter& writer, uint8_t tag);

/// Starts an element that holds whatever is appended until it is closed.
Status DerOpenConstructed(DerWriter& writer, uint8_t tag = tag::kSequence);
/// Ends the innermost open element; kDerWriteFailed when there is none.
Status DerCloseConstructed(DerWriter& writer, bool indefinite = false);
/// Ends the `count` innermost open elements.
Status DerCloseSeveral(DerWriter& writer, size_t count);

}  // namespace tamble
