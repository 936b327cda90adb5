#pragma once

// The most work that a key file may ask of a key derivation. A file that someone hands the user is read while the store
// loader is only finding out what it holds, so its costs must not hang the installer nor take the 32-bit address
// space. Each ceiling is far above what the usual tools write, so that no real key meets it. A derivation at its
// ceiling still takes a while: bcrypt at 1024 rounds, the slowest, some twenty seconds of one core in the 32-bit
// build.

#include <algorithm>
#include <cstdint>

#include "crypto/crypto_status.h"

namespace tamble {

/// ssh-keygen writes 16 rounds unless told otherwise, and a few hundred at most.
inline constexpr int64_t kMostBcryptRounds = 1024;
/// In KiB: 128 MiB. puttygen writes 8 MiB, and as many passes as take it a tenth of a second, or the time it is given.
inline constexpr int64_t kMostArgon2Memory = 128 * 1024;
inline constexpr int64_t kMostArgon2Passes = 1024;
/// Memory times passes.
inline constexpr int64_t kMostArgon2Work = 32 * kMostArgon2Memory;
inline constexpr int64_t kMostArgon2Lanes = 64;
/// PBKDF2, the PKCS #12 derivation and the hash chain of older PEM files. openssl writes 2048 iterations, and other
/// tools up to about a million.
inline constexpr int64_t kMostPasswordIterations = 10'000'000;

/// What the derivations of one load may cost together: as much as kMostCeilingsPerLoad derivations at their ceilings.
/// Without it a file of many keys, each within its ceiling, would add up what no single one may cost; and the store
/// loader goes on to the next PEM block when one does not decrypt, so the keys need not even be sound.
class KdfBudget {
 public:
  static constexpr int64_t kMostCeilingsPerLoad = 4;

  /// kKdfCostTooHigh when `cost` is above `ceiling`, or when it would take what the load has spent beyond its budget.
  /// Each derivation counts as a share of its ceiling, and as some work however small.
  Status Spend(int64_t cost, int64_t ceiling) {
    if (cost > ceiling) return kKdfCostTooHigh;
    const int64_t share = std::max<int64_t>(1, std::max<int64_t>(cost, 0) * kShares / ceiling);
    if (share > kMostCeilingsPerLoad * kShares - spent) return kKdfCostTooHigh;
    spent += share;
    return kOk;
  }

 private:
  static constexpr int64_t kShares = 1'000'000;  // Of one ceiling.
  int64_t spent = 0;
};

/// The ceiling alone where no load holds a budget.
inline Status SpendKdfCost(KdfBudget* budget, int64_t cost, int64_t ceiling) {
  if (budget != nullptr) return budget->Spend(cost, ceiling);
  return cost > ceiling ? kKdfCostTooHigh : kOk;
}

}  // namespace tamble
