/*
 * Draws two random primes and turns them into a complete RSA key. DrawPrimes yields p, q and their
 * product n; GenerateRsaParts derives d from them and lets ComputeCrtParts add dP, dQ and qInv.
 * All of it is collected in a local RsaKeyParts, which is moved to the caller's only after the
 * last step that can fail.
 */
#include "pk/rsa_generation.h"

#include "pk/number_bytes.h"
#include "pk/primes.h"

namespace tamble {
namespace {

constexpr Limb kPublicExponent = 65537;
// 182 / 256 is just above 1 / sqrt(2).
constexpr BigInt kSmallestTopByteOfP(182);
constexpr int kTrialLimit = 100;

// The exponent is prime, so it has an inverse unless it divides prime - 1.
bool SuitsExponent(const BigInt& prime) { return DivideByLimb(prime.Magnitude(), kPublicExponent) != 1; }

Status DrawPrimes(int32_t bits, RandomSource& source, BigInt& p, BigInt& q, BigInt& n) {
  const int32_t primeBits = bits / 2;
  BigInt lower;
  BigInt upper;
  TRY(RangeOfBitLength(primeBits, lower, upper));
  TRY(kSmallestTopByteOfP.ShiftLeft(primeBits - 8, lower));
  for (bool found = false; !found || !SuitsExponent(p);) {
    TRY(RandomPrimeInRange(lower, upper, kAllNumbers, source, p, found));
  }
  // A product that is too short, or a q that does not suit e, costs only a new q. The swap keeps
  // the larger prime in p, so p never shrinks from one round to the next.
  while (n.BitLength() != static_cast<size_t>(bits)) {
    TRY(RsaPrime(primeBits, kTrialLimit, source, q));
    if (!SuitsExponent(q)) continue;
    if (p.Compare(q) < 0) std::swap(p, q);
    TRY(p.Mul(q, n));
  }
  return kOk;
}

}  // namespace

Status GenerateRsaParts(int32_t bits, RandomSource& source, RsaKeyParts& parts) {
  BigInt p;
  BigInt q;
  BigInt n;
  TRY(DrawPrimes(bits, source, p, q, n));

  constexpr BigInt e(kPublicExponent);
  BigInt totient;
  BigInt d;
  // n + 1 - p - q is (p - 1)(q - 1): for 11 and 5, 55 + 1 - 11 - 5 = 40 = 10 * 4.
  TRY(n.Add(BigIntOne, totient));
  TRY(totient.Sub(p, totient));
  TRY(totient.Sub(q, totient));
  TRY(e.ModInverse(totient, d));

  RsaKeyParts made;
  TRY(e.ToUnsignedBytes(made.e));
  TRY(n.ToUnsignedBytes(made.n));
  TRY(p.ToUnsignedBytes(made.p));
  TRY(q.ToUnsignedBytes(made.q));
  TRY(d.ToUnsignedBytes(made.d));
  TRY(made.ComputeCrtParts());
  for (SecureByteBuffer* part : {&made.dP, &made.dQ, &made.qInv}) TRY(part->Assign(SignificantBytes(*part)));
  parts = std::move(made);
  return kOk;
}

}  // namespace tamble
