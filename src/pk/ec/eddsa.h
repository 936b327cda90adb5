#pragma once

// The signature schemes of RFC 8032. Signing takes constant time and trusts `publicKey` to belong to `seed`.
//
// Signing fails with kEdDsaKeyLength, kEdDsaContextLength (above 255 bytes, or empty for Ed25519ctx) or
// kEdDsaPrehashLength (`prehashed` says that the message is the 64-byte digest). Verifying answers false for any fault.

#include "framework/byte_buffer.h"

namespace tamble {

Status Ed25519PublicKey(ByteView seed, ByteBufferBase& publicKey);
Status Ed25519Sign(ByteView message, ByteView publicKey, ByteView seed, ByteBufferBase& out);
Status Ed25519ctxSign(ByteView message, ByteView context, ByteView publicKey, ByteView seed, ByteBufferBase& out);
Status Ed25519phSign(ByteView message, bool prehashed, ByteView context, ByteView publicKey, ByteView seed,
                     ByteBufferBase& out);
bool Ed25519Verify(ByteView message, ByteView publicKey, ByteView signature);
bool Ed25519ctxVerify(ByteView message, ByteView context, ByteView publicKey, ByteView signature);
bool Ed25519phVerify(ByteView message, bool prehashed, ByteView context, ByteView publicKey, ByteView signature);

Status Ed448PublicKey(ByteView seed, ByteBufferBase& publicKey);
Status Ed448Sign(ByteView message, ByteView context, ByteView publicKey, ByteView seed, ByteBufferBase& out);
Status Ed448phSign(ByteView message, bool prehashed, ByteView context, ByteView publicKey, ByteView seed,
                   ByteBufferBase& out);
bool Ed448Verify(ByteView message, ByteView context, ByteView publicKey, ByteView signature);
bool Ed448phVerify(ByteView message, bool prehashed, ByteView context, ByteView publicKey, ByteView signature);

}  // namespace tamble
