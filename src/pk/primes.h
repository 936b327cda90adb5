#pragma once

#include "crypto/random.h"
#include "pk/big_int.h"

namespace tamble {

/// A Fermat test of at most `trialLimit` trials, fewer for long numbers. That is sound for the random candidates of
/// the searches below, not for a number that someone else chose. Every even number fails, 2 included.
Status IsProbablePrime(const BigInt& n, int trialLimit, RandomSource& source, bool& isPrime);

/// A random prime of exactly `bits` bits, which are at least two.
Status RsaPrime(size_t bits, int trialLimit, RandomSource& source, BigInt& prime);

/// The numbers that leave `residue` when divided by `step`.
struct Progression {
  const BigInt& residue;
  const BigInt& step;
};

inline constexpr Progression kAllNumbers{BigIntZero, BigIntOne};

/// Raises `candidate` to the first odd prime of the progression, if there is one up to `limit`.
Status PrimeInProgression(BigInt& candidate, const BigInt& limit, Progression progression, RandomSource& source,
                          bool& found);

/// A random odd prime of the progression from `lower` to `upper`, if there is one.
Status RandomPrimeInRange(const BigInt& lower, const BigInt& upper, Progression progression, RandomSource& source,
                          BigInt& prime, bool& found);

/// The smallest and the largest number of `bits` bits.
Status RangeOfBitLength(size_t bits, BigInt& lower, BigInt& upper);

}  // namespace tamble
