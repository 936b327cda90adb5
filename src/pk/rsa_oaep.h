#pragma once

// RSAES-OAEP (RFC 8017, 7.1), behind the argument checks of RsaKey.

#include "pk/rsa_key.h"

namespace tamble {

Status RsaOaepEncrypt(RsaKey& key, ByteView data, const RsaEncryptionScheme& scheme, ByteBuffer& out);

/// Every fault of the block gives kRsaBadBlock, after the same time.
Status RsaOaepDecrypt(const RsaKey& key, ByteView data, const RsaEncryptionScheme& scheme, ByteBuffer& out);

}  // namespace tamble
