#include "pk/rsa_key_parts.h"

#include "pk/big_int.h"
#include "pk/number_bytes.h"

namespace tamble {
namespace {

constexpr SecureByteBuffer RsaKeyParts::*kCrtParts[] = {&RsaKeyParts::p, &RsaKeyParts::q, &RsaKeyParts::dP,
                                                        &RsaKeyParts::dQ, &RsaKeyParts::qInv};

Status DeriveCrtExponent(const BigInt& d, const BigInt& prime, ByteBuffer& out) {
  BigInt exponent;
  TRY(prime.Sub(BigIntOne, exponent));
  TRY(d.Mod(exponent, exponent));
  return exponent.ToBytes(out);
}

}  // namespace

Status RsaKeyParts::Assign(const RsaKeyParts& other, bool includePrivate) {
  RsaKeyParts copy;
  TRY(copy.e.Assign(other.e));
  TRY(copy.n.Assign(other.n));
  if (includePrivate) {
    for (const auto part : kCrtParts) TRY((copy.*part).Assign(other.*part));
    TRY(copy.d.Assign(other.d));
  }
  *this = std::move(copy);
  return kOk;
}

size_t RsaKeyParts::ModulusByteLength() const { return (SignificantBytes(n).size() + 7) / 8 * 8; }

Status RsaKeyParts::ComputeCrtParts() { return !d.IsEmpty() && HasPrimes() ? DeriveMissingCrtParts(*this) : kOk; }

Status RsaKeyParts::NormalizeLengths() {
  const size_t length = ModulusByteLength();
  for (const auto part : kCrtParts) TRY(FitLength(this->*part, length / 2));
  TRY(FitLength(d, length));
  return FitLength(n, length);
}

Status DeriveMissingCrtParts(RsaKeyParts& parts) {
  BigInt d;
  BigInt p;
  BigInt q;
  TRY(d.SetBytes(parts.d));
  TRY(p.SetBytes(parts.p));
  TRY(q.SetBytes(parts.q));
  if (!parts.d.IsEmpty()) {
    if (parts.dP.IsEmpty() && !parts.p.IsEmpty()) TRY(DeriveCrtExponent(d, p, parts.dP));
    if (parts.dQ.IsEmpty() && !parts.q.IsEmpty()) TRY(DeriveCrtExponent(d, q, parts.dQ));
  }
  if (!parts.qInv.IsEmpty() || !parts.HasPrimes()) return kOk;
  BigInt qInv;
  TRY(q.ModInverse(p, qInv));
  return qInv.ToBytes(parts.qInv);
}

}  // namespace tamble
