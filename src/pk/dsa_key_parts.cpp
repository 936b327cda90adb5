/*
 * Copies, completes, checks and pads the byte strings of a DSA key, with BigInt for the
 * arithmetic. ComputePublicKey lets CheckPrivateKey bound the exponent before it raises g to it,
 * and CheckDsaPrivateParts runs both on a copy to compare the public values.
 */
#include "pk/dsa_key_parts.h"

#include "pk/big_int.h"
#include "pk/number_bytes.h"
#include "pk/pk_status.h"

namespace tamble {

Status DsaKeyParts::Assign(const DsaKeyParts& other, bool includePrivate) {
  using Parts = DsaKeyParts;
  DsaKeyParts copy;
  for (const auto part : {&Parts::p, &Parts::q, &Parts::g, &Parts::y, &Parts::spare, &Parts::seed}) {
    TRY((copy.*part).Assign(other.*part));
  }
  if (includePrivate) TRY(copy.x.Assign(other.x));
  copy.counter = other.counter;
  *this = std::move(copy);
  return kOk;
}

Status DsaKeyParts::ComputePublicKey() {
  if (HasPublicKey() || !HasPrivateKey()) return kOk;
  TRY(CheckNumberLengths({p, g, x}));
  TRY(CheckPrivateKey());
  BigInt modulus;
  BigInt exponent;
  BigInt value;
  TRY(modulus.SetBytes(p));
  TRY(exponent.SetBytes(x));
  TRY(value.SetBytes(g));
  TRY(value.ModPow(exponent, modulus, value));
  return value.ToBytes(y);
}

Status DsaKeyParts::CheckPrivateKey() const {
  BigInt order;
  BigInt secret;
  TRY(order.SetBytes(q));
  TRY(secret.SetBytes(x));
  if (order.BitLength() > kMostBitsOfDsaQ) return kBadKeySize;
  return secret.IsZero() || secret.Compare(order) >= 0 ? kDsaBadKey : kOk;
}

Status CheckDsaPrivateParts(const DsaKeyParts& parts) {
  if (!parts.HasPrivateKey() || !parts.HasPublicKey()) return kOk;
  DsaKeyParts derived;
  TRY(derived.Assign(parts));
  // ComputePublicKey does nothing while y is present, so the copy must lose its own first.
  derived.y.Clear();
  TRY(derived.ComputePublicKey());
  return EqualBytes(SignificantBytes(derived.y), SignificantBytes(parts.y)) ? kOk : kDsaBadKey;
}

size_t DsaKeyParts::GroupByteLength() const {
  const size_t bits = 8 * ModulusByteLength();
  if (bits < 2048) return 160 / 8;
  // Allows for a leading zero too many or too few. With a p of 257 bytes, taken as 2048 bits, a q
  // of 33 bytes gives 32 and one of 28 gives 28.
  const bool qHas256Bits = q.Length() >= 31 && q.Length() <= 33;
  return bits >= 3072 || qHas256Bits ? 256 / 8 : 224 / 8;
}

Status DsaKeyParts::NormalizeLengths() {
  // Both lengths are read before the loops, which resize the p and q that they derive from.
  const size_t modulusLength = ModulusByteLength();
  const size_t groupLength = GroupByteLength();
  for (SecureByteBuffer* part : {&p, &g, &y}) TRY(FitLength(*part, modulusLength));
  for (SecureByteBuffer* part : {&q, &x}) TRY(FitLength(*part, groupLength));
  return kOk;
}

}  // namespace tamble
