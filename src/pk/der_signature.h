#pragma once

// The two forms of a DSA or ECDSA signature: raw (r, then s, equally long) and SEQUENCE { INTEGER r, INTEGER s }.

#include "framework/byte_buffer.h"

namespace tamble {

/// The contents of the two INTEGERs, sign bytes included, as views of the signature.
struct SignaturePair {
  ByteView r;
  ByteView s;
  /// Whether the SEQUENCE's length is exactly that of the two.
  bool fillsSequence = false;
};

/// Deliberately lenient: bytes may follow, and the INTEGERs may lack a sign byte or have too many.
bool ParseDerSignature(ByteView signature, SignaturePair& pair);
/// Whether it parses, with a SEQUENCE length of at most 255 in at most two bytes.
bool IsDerEcdsaSignature(ByteView signature);
/// Whether it parses, with a SEQUENCE length in one byte.
bool IsDerSignatureShape(ByteView signature);

/// DSA's reading, the same whoever verifies: DER when the SEQUENCE length takes one byte, and then only when the two
/// INTEGERs fill it; anything else is raw, r then s, split in the middle. False for DER whose lengths do not add up.
bool ReadDsaSignature(ByteView signature, SignaturePair& pair);

/// Turns an unsigned number into the shortest content of an INTEGER.
Status NormalizeDerInteger(ByteBufferBase& value);
/// Appends the DER form. kSignatureValueTooLong for values far beyond those of any key.
Status EncodeDerSignature(ByteView r, ByteView s, ByteBufferBase& out);

/// Appends the DER form of a raw signature, whose odd last byte is ignored.
Status SignatureRawToDer(ByteView raw, ByteBufferBase& out);
/// Replaces `out` with r and s in `size` bytes each, or kSignatureValueTooLong. What is not DER is copied as it is.
Status SignatureDerToRaw(ByteView signature, size_t size, ByteBufferBase& out);

}  // namespace tamble
