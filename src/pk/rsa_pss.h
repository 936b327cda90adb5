#pragma once

// RSASSA-PSS (RFC 8017, 8.1 and 9.1), with MGF1 over the signature's own hash or the one that the scheme names, behind
// the argument checks of RsaKey.

#include "pk/rsa_key.h"

namespace tamble {

Status RsaPssSign(RsaKey& key, ByteView hash, const RsaSignatureScheme& scheme, ByteBuffer& out);

/// Succeeds only for a valid signature.
Status RsaPssVerify(const RsaKey& key, ByteView hash, const RsaSignatureScheme& scheme, ByteView signature);

}  // namespace tamble
