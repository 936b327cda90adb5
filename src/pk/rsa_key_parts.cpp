/*
 * Copies, completes and cross-checks the numbers of an RSA key. The byte strings are the lasting
 * form; the functions load them into BigInt for arithmetic and write results back as bytes.
 * DeriveMissingCrtParts fills gaps without judging what is already there, and CheckRsaPrivateParts
 * judges without changing anything, so a caller that doubts a key needs both.
 */
#include "pk/rsa_key_parts.h"

#include "pk/big_int.h"
#include "pk/number_bytes.h"
#include "pk/pk_status.h"

namespace tamble {
namespace {

// The private numbers that are about half as long as the modulus. d is left out because it is as
// long as n, so Assign and NormalizeLengths treat it separately.
constexpr SecureByteBuffer RsaKeyParts::*kCrtParts[] = {&RsaKeyParts::p, &RsaKeyParts::q, &RsaKeyParts::dP,
                                                        &RsaKeyParts::dQ, &RsaKeyParts::qInv};

// By Fermat's little theorem, d modulo prime - 1 gives the same powers modulo the prime as d, with
// a shorter exponent: for d = 27 and the prime 11 it is 27 mod 10 = 7.
Status DeriveCrtExponent(const BigInt& d, const BigInt& prime, ByteBuffer& out) {
  BigInt exponent;
  TRY(prime.Sub(BigIntOne, exponent));
  TRY(d.Mod(exponent, exponent));
  return exponent.ToBytes(out);
}

// Whether `a` * `b` = 1 modulo `m`.
Status AreInverses(const BigInt& a, const BigInt& b, const BigInt& m, bool& inverses) {
  BigInt product;
  TRY(a.ModMul(b, m, product));
  inverses = product.Equals(BigIntOne);
  return kOk;
}

// The CRT exponent of one prime against d and e, those of the three that are present.
Status CheckCrtExponent(ByteView stored, const BigInt& prime, const BigInt& d, const BigInt& e, bool& agrees) {
  BigInt primeMinusOne;
  BigInt exponent;
  TRY(prime.Sub(BigIntOne, primeMinusOne));
  if (!stored.empty()) {
    TRY(exponent.SetBytes(stored));
    // Reduced first, so that a stored exponent that is larger but equivalent still agrees, as 17
    // does with 7 for the prime 11.
    TRY(exponent.Mod(primeMinusOne, exponent));
  } else if (!d.IsZero()) {
    TRY(d.Mod(primeMinusOne, exponent));
  } else {
    // With neither a stored exponent nor d there is nothing to compare, and `agrees` keeps its
    // value.
    return kOk;
  }
  BigInt fromD;
  if (!stored.empty() && !d.IsZero()) {
    TRY(d.Mod(primeMinusOne, fromD));
    agrees = agrees && fromD.Equals(exponent);
  }
  bool inverses = true;
  if (!e.IsZero()) TRY(AreInverses(e, exponent, primeMinusOne, inverses));
  // `agrees` is only ever lowered, so a fault found for one prime survives the check of the other.
  agrees = agrees && inverses;
  return kOk;
}

}  // namespace

// Without `includePrivate` the private numbers end up empty; old ones are not kept.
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

// 129 significant bytes give 136, and 128 stay 128, so half the length is a whole number of bytes.
size_t RsaKeyParts::ModulusByteLength() const { return (SignificantBytes(n).size() + 7) / 8 * 8; }

// Does nothing, successfully, unless d and both primes are present. DeriveMissingCrtParts itself
// also fills what it can from fewer parts.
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
  // qInv needs both primes but not d, so it is derived even for a key without d.
  if (!parts.qInv.IsEmpty() || !parts.HasPrimes()) return kOk;
  BigInt qInv;
  TRY(q.ModInverse(p, qInv));
  return qInv.ToBytes(parts.qInv);
}

Status CheckRsaPrivateParts(const RsaKeyParts& parts) {
  if (!parts.HasPrimes()) return kOk;
  BigInt n;
  BigInt e;
  BigInt d;
  BigInt p;
  BigInt q;
  TRY(n.SetBytes(parts.n));
  TRY(e.SetBytes(parts.e));
  TRY(d.SetBytes(parts.d));
  TRY(p.SetBytes(parts.p));
  TRY(q.SetBytes(parts.q));
  // Rules out a zero product as divisor below, and p - 1 or q - 1 = 0 as modulus in
  // CheckCrtExponent.
  if (p.Compare(BigIntOne) <= 0 || q.Compare(BigIntOne) <= 0) return kRsaKeyPartsDisagree;

  BigInt product;
  BigInt rest;
  TRY(p.Mul(q, product));
  // A remainder of zero, not equality, is asked for: n = 105 with p = 7 and q = 5 passes, the
  // third prime being 3.
  TRY(n.Rem(product, rest));
  bool agrees = rest.IsZero();
  TRY(CheckCrtExponent(parts.dP, p, d, e, agrees));
  TRY(CheckCrtExponent(parts.dQ, q, d, e, agrees));
  if (!parts.qInv.IsEmpty()) {
    BigInt qInv;
    bool inverses = false;
    TRY(qInv.SetBytes(parts.qInv));
    TRY(AreInverses(qInv, q, p, inverses));
    agrees = agrees && inverses;
  }
  return agrees ? kOk : kRsaKeyPartsDisagree;
}

}  // namespace tamble
