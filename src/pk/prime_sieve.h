#pragma once

#include "framework/vector.h"
#include "pk/big_int.h"

namespace tamble {

/// Walks start, start + step, ... up to a limit, and skips the multiples of small odd primes.
class ProgressionSieve {
 public:
  /// Borrows `limit` and `step`, which is positive.
  ProgressionSieve(BigInt start, const BigInt& limit, const BigInt& step)
      : start(std::move(start)), limit(limit), step(step) {}

  /// `found` is false once the limit is passed.
  Status Next(BigInt& value, bool& found);

 private:
  Status ValueAt(size_t index, BigInt& value) const;
  Status SieveNextWindow();
  void StrikeMultiples(Limb prime);

  /// The first value of the window.
  BigInt start;
  const BigInt& limit;
  const BigInt& step;
  Vector<bool> struck;
  size_t next = 0;
};

}  // namespace tamble
