#pragma once

// The pseudo-random functions of TLS up to 1.2. Their `length` bytes replace the contents of `out`, which no other
// argument may view.

#include "crypto/hash_engine.h"
#include "framework/byte_buffer.h"

namespace tamble {

/// P_hash (RFC 2246, 5), from an HMAC engine that is keyed with the secret.
Status PHashExpand(MacEngine& hmac, ByteView seed, size_t length, ByteBufferBase& out);

/// The PRF of TLS 1.0 and 1.1: P_MD5 under one half of the secret XOR P_SHA1 under the other, on our own hashes.
Status Tls10Prf(ByteView secret, ByteView seed, size_t length, ByteBufferBase& out);
Status TlsPrfWithLabel(ByteView secret, ByteView label, ByteView seed, size_t length, ByteBufferBase& out);

}  // namespace tamble
