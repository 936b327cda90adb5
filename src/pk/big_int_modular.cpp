#include "pk/big_int.h"
#include "pk/montgomery.h"

namespace tamble {
namespace {

Status MontgomeryPow(const Montgomery& ring, const BigInt& base, ConstLimbs exponent, BigInt& result) {
  FixedBigNum power(ring.Size());
  ring.Enter(power, base.Magnitude());
  if (base.Sign() < 0) ring.Sub(power, FixedBigNum(ring.Size()), power);
  // An exponent this short cannot be a secret.
  if (exponent.size() <= 1) {
    ring.PowPublic(power, power, exponent);
  } else {
    ring.Pow(power, power, exponent);
  }
  ring.Leave(power, power);
  return result.FromLimbs(power);
}

}  // namespace

Status BigInt::Mod(const BigInt& modulus, BigInt& residue) const {
  if (modulus.Sign() <= 0) return kModulusNotPositive;
  BigInt remainder;
  TRY(Rem(modulus, remainder));
  return remainder.Add(remainder.negative ? modulus : BigIntZero, residue);
}

Status BigInt::ModMul(const BigInt& other, const BigInt& modulus, BigInt& product) const {
  BigInt whole;
  TRY(Mul(other, whole));
  return whole.Mod(modulus, product);
}

Status BigInt::ModInverse(const BigInt& modulus, BigInt& inverse) const {
  // Euclid's algorithm, keeping a = aFactor * this and b = bFactor * this modulo the modulus.
  BigInt a;
  BigInt b;
  BigInt aFactor(0);
  BigInt bFactor(1);
  TRY(a.Assign(modulus));
  TRY(Mod(modulus, b));
  while (!b.IsZero()) {
    BigInt step;
    TRY(a.DivRem(b, step, a));
    TRY(step.Mul(bFactor, step));
    TRY(aFactor.Sub(step, aFactor));
    std::swap(a, b);
    std::swap(aFactor, bFactor);
  }
  return a.Equals(BigIntOne) ? aFactor.Mod(modulus, inverse) : kNoModularInverse;
}

Status BigInt::ModPow(const BigInt& exponent, const BigInt& modulus, BigInt& result) const {
  if (modulus.Sign() <= 0) return kModulusNotPositive;
  Montgomery ring;
  BigInt power;
  TRY(ring.Init(modulus.Magnitude()).Ok() ? MontgomeryPow(ring, *this, exponent.Magnitude(), power)
                                          : ModPowBinary(exponent, modulus, power));
  return exponent.negative ? power.ModInverse(modulus, result) : result.Assign(power);
}

Status BigInt::ModPowBinary(const BigInt& exponent, const BigInt& modulus, BigInt& result) const {
  BigInt base;
  BigInt power;
  TRY(Mod(modulus, base));
  TRY(BigIntOne.Mod(modulus, power));
  for (size_t bit = LimbBitLength(exponent.Magnitude()); bit-- > 0;) {
    TRY(power.ModMul(power, modulus, power));
    if (LimbBits(exponent.Magnitude(), bit, 1) != 0) TRY(power.ModMul(base, modulus, power));
  }
  result = std::move(power);
  return kOk;
}

}  // namespace tamble
