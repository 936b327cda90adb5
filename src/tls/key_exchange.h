#pragma once

#include "framework/byte_stream.h"
#include "pk/big_int.h"
#include "pk/ec/ec_key_parts.h"

namespace tamble {

/// The size of the export suites' temporary RSA keys and Diffie-Hellman group.
inline constexpr size_t kExportKeyBits = 512;
/// A larger prime would let a peer keep us busy for minutes.
inline constexpr size_t kMaxDhBits = 8192;

/// The group of a curve's keys, or 0. The Edwards curves count as their Montgomery twins.
uint16_t GroupOfCurve(CurveId curve);

/// One Diffie-Hellman exchange, in a finite field or on a curve: choose the group, make our key and take the peer's in
/// either order, then ask for the secret.
class KeyExchangeContext {
 public:
  /// kTlsUnsupported for a group that we do not have.
  Status InitNamedGroup(uint16_t code);
  /// The group that a server has sent.
  Status InitDhGroup(ByteView primeBytes, ByteView generatorBytes);
  /// The MODP group of that size, or else the smallest.
  Status InitDhGroup(size_t bits);
  Status InitExportGroup();

  Status GenerateOwnKey();
  /// kFailed, or the curve's own complaint, for a value that is no usable member of the group.
  Status SetPeerPublic(ByteView bytes);

  // Static ECDH: the key of the server's certificate gives the group and the server's share.
  Status SetOwnEcKey(const EcKeyParts& key);
  Status SetPeerEcKey(const EcKeyParts& key);

  /// An uncompressed point, the string of RFC 7748, or a number as long as the prime.
  Status OwnPublicBytes(ByteBuffer& out) const;
  /// The group and our value, as a ServerKeyExchange has them.
  Status WriteServerParams(ByteStream& out) const;

  /// As long as an element of the field.
  Status Tls13SharedSecret(ByteBuffer& out) const;
  /// The pre-master secret of the older versions, which drop the leading zeros of a finite-field secret.
  Status ComputeSharedSecret(ByteBuffer& out) const;

  /// 0 unless it is a named group.
  uint16_t Group() const { return group; }
  size_t PrimeBits() const { return prime.BitLength(); }
  /// The size of the field in bits, rounded up to whole bytes; 0 before a group is chosen.
  size_t KeyBits() const { return 8 * FieldLength(); }

 private:
  bool IsEc() const { return curve != CurveId::kUnknown; }
  size_t FieldLength() const;
  Status SetPrime(std::string_view hexDigits);

  uint16_t group = 0;

  CurveId curve = CurveId::kUnknown;
  EcKeyParts ownEcKey;
  EcKeyParts peerEcKey;

  BigInt prime;
  BigInt generator;
  BigInt privateValue;
  BigInt ownPublic;
  BigInt peerPublic;
};

}  // namespace tamble
