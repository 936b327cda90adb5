#include "pk/prime_sieve.h"

namespace tamble {
namespace {

constexpr Limb kSmallPrimeLimit = 32720;
constexpr int64_t kLargestWindow = 32768;

// One bit for each odd number below the limit, set when it is composite.
class SmallPrimeSieve {
 public:
  constexpr SmallPrimeSieve() {
    for (Limb p = 3; p * p < kSmallPrimeLimit; p += 2) {
      for (Limb n = p * p; n < kSmallPrimeLimit; n += 2 * p) composite[n / 16] |= 1 << n / 2 % 8;
    }
  }

  constexpr bool IsPrime(Limb odd) const { return (composite[odd / 16] >> odd / 2 % 8 & 1) == 0; }

 private:
  uint8_t composite[kSmallPrimeLimit / 16]{};
};

constexpr SmallPrimeSieve kSmallPrimes;

// By Fermat's little theorem; the products of numbers this small fit in a limb.
Limb InverseModSmallPrime(Limb value, Limb prime) {
  Limb inverse = 1;
  for (Limb exponent = prime - 2; exponent != 0; exponent /= 2, value = value * value % prime) {
    if (exponent % 2 != 0) inverse = inverse * value % prime;
  }
  return inverse;
}

}  // namespace

Status ProgressionSieve::Next(BigInt& value, bool& found) {
  found = false;
  for (;; ++next) {
    if (next == struck.Count()) TRY(SieveNextWindow());
    if (struck.IsEmpty()) return kOk;
    if (!struck[next]) break;
  }
  found = true;
  return ValueAt(next++, value);
}

Status ProgressionSieve::ValueAt(size_t index, BigInt& value) const {
  BigInt offset(static_cast<int64_t>(index));
  TRY(offset.Mul(step, offset));
  return start.Add(offset, value);
}

Status ProgressionSieve::SieveNextWindow() {
  TRY(ValueAt(struck.Count(), start));
  struck.Truncate(0);
  next = 0;
  if (start.Compare(limit) > 0) return kOk;

  BigInt steps;
  TRY(limit.Sub(start, steps));
  TRY(steps.Div(step, steps));
  TRY(struck.SetCount(steps.Compare(BigInt(kLargestWindow)) < 0 ? steps.GetLimb(0) + 1 : kLargestWindow));
  for (Limb odd = 3; odd < kSmallPrimeLimit; odd += 2) {
    if (kSmallPrimes.IsPrime(odd)) StrikeMultiples(odd);
  }
  return kOk;
}

void ProgressionSieve::StrikeMultiples(Limb prime) {
  const Limb stepResidue = DivideByLimb(step.Magnitude(), prime);
  if (stepResidue == 0) return;
  const Limb distance = prime - DivideByLimb(start.Magnitude(), prime);
  size_t index = distance * InverseModSmallPrime(stepResidue, prime) % prime;

  const bool isSmall = start.Magnitude().size() <= 1 && (index == 0 || step.Magnitude().size() == 1);
  const bool isThePrimeItself = isSmall && start.GetLimb(0) + WideLimb{step.GetLimb(0)} * index == prime;
  if (isThePrimeItself) index += prime;
  for (; index < struck.Count(); index += prime) struck[index] = true;
}

}  // namespace tamble
