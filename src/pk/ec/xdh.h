#pragma once

// X25519 and X448 (RFC 7748), in constant time.

#include "framework/byte_buffer.h"

namespace tamble {

inline constexpr size_t kX25519Size = 32;
inline constexpr size_t kX448Size = 56;

/// kWrongCurveInputLength unless all three have the curve's size; kAllZeroSharedSecret when `u` has a small order.
Status X25519(ByteView scalar, ByteView u, MutableByteView out);
Status X448(ByteView scalar, ByteView u, MutableByteView out);

/// kInvalidEcKey for a private key of another size.
Status X25519PublicKey(ByteView privateKey, ByteBufferBase& publicKey);
Status X448PublicKey(ByteView privateKey, ByteBufferBase& publicKey);

/// Makes a scalar of the curve's size a multiple of the cofactor with a fixed top bit.
void ClampScalar25519(MutableByteView scalar);
void ClampScalar448(MutableByteView scalar);

}  // namespace tamble
