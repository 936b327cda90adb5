#include "pk/primes.h"

#include "pk/prime_sieve.h"
#include "pk/random_number.h"

namespace tamble {
namespace {

constexpr int kProgressionTrials = 5;
// After this many random starts in vain, it is worth asking whether the range holds a prime at all.
constexpr int kStartsBeforeFullSearch = 15;

int FermatTrials(size_t bits) {
  constexpr std::pair<size_t, int> kTrialsBelowBits[] = {{100, 100}, {256, 43}, {512, 30}, {768, 16}, {1024, 8}};
  for (const auto& [below, trials] : kTrialsBelowBits) {
    if (bits < below) return trials;
  }
  return 4;
}

Status FirstPrime(ProgressionSieve sieve, int trialLimit, RandomSource& source, BigInt& prime, bool& found) {
  for (bool isPrime = false; !isPrime;) {
    TRY(sieve.Next(prime, found));
    if (!found) break;
    TRY(IsProbablePrime(prime, trialLimit, source, isPrime));
  }
  return kOk;
}

}  // namespace

Status IsProbablePrime(const BigInt& n, int trialLimit, RandomSource& source, bool& isPrime) {
  isPrime = false;
  if (!n.TestBit(0) || n.Compare(BigIntOne) <= 0) return kOk;
  BigInt exponent;
  TRY(n.Sub(BigIntOne, exponent));
  for (int trials = std::min(trialLimit, FermatTrials(n.BitLength())); trials > 0; --trials) {
    BigInt witness;
    TRY(witness.Random(n.BitLength() - 1, source));
    TRY(witness.ModPow(exponent, n, witness));
    if (!witness.Equals(BigIntOne)) return kOk;
  }
  isPrime = true;
  return kOk;
}

Status RsaPrime(size_t bits, int trialLimit, RandomSource& source, BigInt& prime) {
  if (bits < 2) return kOutOfRange;
  constexpr BigInt kStep(2);
  BigInt lower;
  BigInt upper;
  TRY(RangeOfBitLength(bits, lower, upper));
  for (bool found = false; !found;) {
    BigInt start;
    TRY(start.Random(bits, source));
    if (!start.TestBit(0)) TRY(start.Add(BigIntOne, start));
    TRY(FirstPrime({std::move(start), upper, kStep}, trialLimit, source, prime, found));
  }
  return kOk;
}

Status PrimeInProgression(BigInt& candidate, const BigInt& limit, Progression progression, RandomSource& source,
                          bool& found) {
  found = false;
  BigInt start;
  TRY(progression.residue.Sub(candidate, start));
  TRY(start.Mod(progression.step, start));
  TRY(start.Add(candidate, start));

  // With an odd step, every second number is even.
  const bool stepIsOdd = progression.step.TestBit(0);
  if (stepIsOdd && !start.TestBit(0)) TRY(start.Add(progression.step, start));
  BigInt step;
  TRY(progression.step.ShiftLeft(stepIsOdd ? 1 : 0, step));
  return FirstPrime({std::move(start), limit, step}, kProgressionTrials, source, candidate, found);
}

Status RandomPrimeInRange(const BigInt& lower, const BigInt& upper, Progression progression, RandomSource& source,
                          BigInt& prime, bool& found) {
  found = false;
  BigInt width;
  TRY(upper.Sub(lower, width));
  if (width.Sign() < 0) return kOk;
  // Searching only a short way from each start keeps the primes after long gaps from being favoured much.
  BigInt reach(static_cast<int64_t>(upper.BitLength()));
  TRY(reach.Mul(progression.step, reach));

  for (int starts = 0; !found; ++starts) {
    if (starts == kStartsBeforeFullSearch) {
      TRY(prime.Assign(lower));
      TRY(PrimeInProgression(prime, upper, progression, source, found));
      if (!found) break;
    }
    BigInt limit;
    TRY(RandomUpTo(prime, width, source));
    TRY(prime.Add(lower, prime));
    TRY(prime.Add(reach, limit));
    TRY(PrimeInProgression(prime, limit.Compare(upper) < 0 ? limit : upper, progression, source, found));
  }
  return kOk;
}

Status RangeOfBitLength(size_t bits, BigInt& lower, BigInt& upper) {
  TRY(BigIntOne.ShiftLeft(static_cast<int32_t>(bits) - 1, lower));
  TRY(lower.ShiftLeft(1, upper));
  return upper.Sub(BigIntOne, upper);
}

}  // namespace tamble
