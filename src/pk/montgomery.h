#pragma once

#include "framework/bytes.h"
#include "framework/status.h"
#include "pk/fixed_big_num.h"
#include "pk/limbs.h"

namespace tamble {

/// Arithmetic modulo an odd number m, in a time that depends on its length alone, without the heap.
//
/// Operands and results are Size() limbs long and below m, and a result may be one of the operands. Products work on
/// the Montgomery form x * R mod m, where R = 2^(32 * Size()); sums and differences work on either form.
class Montgomery {
 public:
  /// Leading zeros are dropped. kFixedModulusZero for a zero or even modulus, kFixedNumberOverflow for a huge one.
  Status Init(ConstLimbs value);
  Status Init(ByteView bigEndian);

  size_t Size() const { return modulus.size(); }
  ConstLimbs Modulus() const { return modulus; }
  /// 1 in Montgomery form.
  ConstLimbs One() const { return one; }

  /// r = the Montgomery form of a mod m. Here `a` has any length and any value.
  void Enter(Limbs r, ConstLimbs a) const;
  /// r = the plain value of a.
  void Leave(Limbs r, ConstLimbs a) const;
  /// r = a mod m, both plain. Here `a` has any length and any value.
  void Reduce(Limbs r, ConstLimbs a) const;

  void Add(Limbs r, ConstLimbs a, ConstLimbs b) const;
  void Sub(Limbs r, ConstLimbs a, ConstLimbs b) const;
  /// r = a * b / R. With one plain factor the result is plain.
  void Mul(Limbs r, ConstLimbs a, ConstLimbs b) const;
  void Square(Limbs r, ConstLimbs a) const;

  /// r = base^exponent, in Montgomery form. The exponent has any length; only that length shows in the time.
  void Pow(Limbs r, ConstLimbs base, ConstLimbs exponent) const;
  /// The same for an exponent that is no secret: faster when few of its bits are set.
  void PowPublic(Limbs r, ConstLimbs base, ConstLimbs exponent) const;
  /// r = 1 / a, in Montgomery form, when m is prime. Zero gives zero.
  void InvertModPrime(Limbs r, ConstLimbs a) const;

 private:
  void ReduceOnce(Limbs r, Limb carry) const;
  void ReduceProduct(Limbs r, Limbs product) const;

  FixedBigNum modulus;
  FixedBigNum one;          // R mod m
  FixedBigNum rSquared;     // R^2 mod m
  Limb negatedInverse = 0;  // -1 / m mod 2^32
};

}  // namespace tamble
