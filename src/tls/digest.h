#pragma once

// Hashes and MACs of several pieces in a row. The result replaces the contents of `out`, which a piece may view.

#include "crypto/crypto_component.h"
#include "tls/tls_hash.h"

namespace tamble {

using ByteViews = std::initializer_list<ByteView>;

Status Digest(TlsHash hash, ByteViews pieces, ByteBuffer& out);

/// Puts the HMAC of that hash into the holder.
Status CreateTlsHmac(TlsHash hash, ByteView key, CryptoComponent& holder);
Status ComputeHmac(MacEngine& hmac, ByteViews pieces, ByteBuffer& out);
Status ComputeHmac(TlsHash hash, ByteView key, ByteViews pieces, ByteBuffer& out);

}  // namespace tamble
