#pragma once

// RSA without padding (RFC 8017, 5). An input that is not below the modulus is kRsaBadBlock.

#include "pk/rsa_key.h"

namespace tamble {

/// Appends data^e mod n as one whole block. kBadKeySize for an e so long that it only serves to waste time.
Status RsaPublicOp(const RsaKey& key, ByteView data, ByteBuffer& out);

/// Appends data^d mod n as one whole block, in a time that shows neither the key nor the result.
Status RsaPrivateBlock(const RsaKey& key, ByteView data, ByteBuffer& out);

/// Replaces `out` with the same number without leading zeros.
Status RsaPrivateOp(const RsaKey& key, ByteView data, ByteBuffer& out);

}  // namespace tamble
