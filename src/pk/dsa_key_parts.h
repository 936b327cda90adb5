#pragma once

#include "framework/byte_buffer.h"
#include "pk/key_parts.h"

namespace tamble {

/// Twice what FIPS 186-4 knows. The exponents are as long as q, so a longer one could take minutes to work with.
inline constexpr size_t kMostBitsOfDsaQ = 512;

/// A DSA key as unsigned big-endian numbers, which may have leading zeros (FIPS 186-4, 4.1).
struct DsaKeyParts : KeyParts {
  DsaKeyParts() : KeyParts(KeyKind::kDsa) {}

  void Clear() { *this = DsaKeyParts(); }
  /// Leaves the parts as they were when it fails.
  Status Assign(const DsaKeyParts& other, bool includePrivate = true);

  bool HasParameters() const { return !p.IsEmpty() && !q.IsEmpty() && !g.IsEmpty(); }
  bool HasPrivateKey() const { return HasParameters() && !x.IsEmpty(); }
  bool HasPublicKey() const { return HasParameters() && !y.IsEmpty(); }

  /// Fills y when it is missing and the private key is present; kDsaBadKey or kBadKeySize when CheckPrivateKey fails.
  Status ComputePublicKey();
  /// kDsaBadKey unless 0 < x < q, and kBadKeySize for a q longer than kMostBitsOfDsaQ. Every sound key passes; a key
  /// that a file makes up with a long x would otherwise cost an exponentiation as long as the file likes.
  Status CheckPrivateKey() const;

  /// The standard lengths in bytes that p and q are taken to have.
  size_t ModulusByteLength() const { return (p.Length() + 1) / 8 * 8; }
  size_t GroupByteLength() const;
  /// Fits p, g and y to the first and q and x to the second. No value changes.
  Status NormalizeLengths();

  SecureByteBuffer p;
  SecureByteBuffer q;
  SecureByteBuffer g;
  SecureByteBuffer y;
  /// Travels with the key; no algorithm reads it.
  SecureByteBuffer spare;
  SecureByteBuffer x;
  /// How the parameters were generated. Only the platform tells.
  SecureByteBuffer seed;
  uint32_t counter = 0;
};

/// kDsaBadKey unless y = g^x mod p, where the key has both (and then what CheckPrivateKey finds).
Status CheckDsaPrivateParts(const DsaKeyParts& parts);

/// The length of p rounded to the nearest 64 bits.
inline size_t DsaKeySizeBits(const DsaKeyParts& parts) { return (parts.p.Length() + 4) / 8 * 64; }

}  // namespace tamble
