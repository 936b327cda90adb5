#pragma once

#include "framework/byte_buffer.h"
#include "pk/key_parts.h"

namespace tamble {

/// An RSA key as unsigned big-endian numbers, which may have leading zeros (RFC 8017, 3.2).
struct RsaKeyParts : KeyParts {
  RsaKeyParts() : KeyParts(KeyKind::kRsa) {}

  void Clear() { *this = RsaKeyParts(); }
  /// Leaves the parts as they were when it fails.
  Status Assign(const RsaKeyParts& other, bool includePrivate = true);

  bool HasPrivateKey() const { return !n.IsEmpty() && (!d.IsEmpty() || HasPrimes()); }
  bool HasPrimes() const { return !p.IsEmpty() && !q.IsEmpty(); }
  /// Both primes, dP, dQ and qInv.
  bool HasCrtParts() const { return HasPrimes() && !dP.IsEmpty() && !dQ.IsEmpty() && !qInv.IsEmpty(); }
  /// The significant bytes of n, rounded up to a multiple of 8.
  size_t ModulusByteLength() const;

  /// Fills whichever of dP, dQ and qInv is missing, when d, p and q are present.
  Status ComputeCrtParts();
  /// Fits n and d to ModulusByteLength() and the five CRT parts to half of it. No value changes.
  Status NormalizeLengths();

  SecureByteBuffer e;
  SecureByteBuffer n;
  SecureByteBuffer p;
  SecureByteBuffer q;
  SecureByteBuffer dP;
  SecureByteBuffer dQ;
  SecureByteBuffer qInv;
  SecureByteBuffer d;
};

/// Fills each missing one of dP, dQ and qInv for which the parts that it comes from are present.
Status DeriveMissingCrtParts(RsaKeyParts& parts);

/// kRsaKeyPartsDisagree unless the private numbers that are present belong together: p * q divides n (and is n, but
/// for a key of more primes), dP and dQ are d modulo p - 1 and q - 1, e * dP = 1 mod p - 1 and e * dQ = 1 mod q - 1
/// (so e * d = 1 modulo the lcm of both), and qInv * q = 1 mod p. A key without its primes has nothing to compare.
Status CheckRsaPrivateParts(const RsaKeyParts& parts);

}  // namespace tamble
