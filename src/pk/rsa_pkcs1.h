#pragma once

// The paddings of PKCS #1 v1.5 (RFC 8017, 7.2 and 8.2), behind the argument checks of RsaKey.

#include "pk/rsa_key.h"

namespace tamble {

/// The DigestInfo that precedes a hash of that name; its last byte is the hash's length. "MD5SHA1" has that byte alone,
/// which is not written, and "RAW" nothing.
Status Pkcs1DigestInfoPrefix(std::string_view hashName, ByteView& prefix);

Status RsaPkcs1Sign(const RsaKey& key, ByteView hash, ByteView prefix, ByteBuffer& out);
/// Also accepts a DigestInfo without its NULL parameters, which some signers write.
Status RsaPkcs1Verify(const RsaKey& key, ByteView hash, ByteView prefix, ByteView signature, bool checkDigestInfo,
                      bool& valid);

Status RsaPkcs1Encrypt(RsaKey& key, ByteView data, ByteBuffer& out);
/// The status tells what was wrong with the padding, so it must not reach a peer (RFC 5246, 7.4.7.1).
Status RsaPkcs1Decrypt(const RsaKey& key, ByteView data, size_t expectedLength, ByteBuffer& out);

}  // namespace tamble
