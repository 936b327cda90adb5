#pragma once

// Keys to and from the blobs of CNG (BCRYPT_RSAKEY_BLOB and its siblings). A writer appends; it gives kNoPlatformKey
// for an RSA, DSA or DH number that does not fit its field.

#include "pk/big_int.h"
#include "pk/dsa_key_parts.h"
#include "pk/ec/ec_key_parts.h"
#include "pk/rsa_key_parts.h"

namespace tamble {

/// The values are the blobs' magic numbers.
enum class RsaBlobKind : uint32_t { kPublic = 0x31415352, kPrivate = 0x32415352, kFullPrivate = 0x33415352 };

/// The richest kind that the parts can fill.
RsaBlobKind RsaBlobKindOf(const RsaKeyParts& parts);
Status ToCngBlob(const RsaKeyParts& parts, ByteBuffer& blob);
/// Only a full private blob changes more than e and n.
Status FromCngBlob(ByteView blob, RsaKeyParts& parts);

/// Private when x is present. CNG has blobs for 512 to 1024 bits with a q of 160, and up to 3072 with one of 256.
Status ToCngBlob(const DsaKeyParts& parts, ByteBuffer& blob);
Status FromCngBlob(ByteView blob, DsaKeyParts& parts);

enum class EcKeyUse { kEcdsa, kEcdh };

/// A missing public key is written as zeros. Asked for a private key that is missing, it writes nothing.
Status ToCngBlob(const EcKeyParts& parts, bool includePrivate, EcKeyUse use, ByteBuffer& blob);
/// A public blob leaves d alone.
Status FromCngBlob(ByteView blob, EcKeyParts& parts);

/// The blobs of one Diffie-Hellman group.
struct DhBlobs {
  /// The width of every number: that of the prime, rounded up to 8 bytes.
  size_t KeyLength() const { return (prime.BitLength() + 63) / 64 * 8; }

  Status WriteParameters(ByteBuffer& blob) const;
  Status WritePublicKey(const BigInt& publicValue, ByteBuffer& blob) const;
  Status WritePrivateKey(const BigInt& publicValue, const BigInt& privateValue, ByteBuffer& blob) const;
  static Status ReadPrivateKey(ByteView blob, BigInt& publicValue, BigInt& privateValue);

  const BigInt& prime;
  const BigInt& generator;
};

}  // namespace tamble
