#pragma once

// Ways to take the platform's cryptography away for a while, in both builds.

#include <vector>

#include "crypto/algorithm.h"
#include "support/test.h"

#ifdef _WIN32
#include "crypto/platform/cng_api.h"
#endif

namespace tamble {

#ifdef _WIN32

inline constexpr bool kHasPlatformProvider = true;

/// Until the end of the scope, every random draw fails.
struct ScopedRandomFailure {
  ScopedValue<decltype(CngApi::BCryptGenRandom)> cng{CngApi::BCryptGenRandom, nullptr};
  ScopedValue<decltype(CngApi::CryptAcquireContextA)> container{CngApi::CryptAcquireContextA, nullptr};
  ScopedValue<decltype(CngApi::CryptGenRandom)> cryptoApi{CngApi::CryptGenRandom, nullptr};
};

/// Empties CngApi, which the test may then fill with fakes, and binds the real functions again at the end of the scope.
/// No platform engine may live across either end.
struct ScopedEmptyCngApi {
  ScopedEmptyCngApi() { CngApi::UnloadAll(); }
  ~ScopedEmptyCngApi() {
    CngApi::UnloadAll();
    CngApi::LoadAll();
  }
};

/// Counts the bytes that the platform hashes, those of its HMACs included, until the end of the scope.
class ScopedHashedBytes {
 public:
  ScopedHashedBytes() {
    real = std::exchange(CngApi::BCryptHashData, &HashData);
    bytes = 0;
  }
  ScopedHashedBytes(const ScopedHashedBytes&) = delete;
  ~ScopedHashedBytes() { CngApi::BCryptHashData = real; }
  uint64_t Count() const { return bytes; }

 private:
  static NTSTATUS WINAPI HashData(BCRYPT_HASH_HANDLE hash, PUCHAR input, ULONG length, ULONG flags) {
    bytes += length;
    return real(hash, input, length, flags);
  }

  static inline decltype(CngApi::BCryptHashData) real;
  static inline uint64_t bytes = 0;
};

#else

inline constexpr bool kHasPlatformProvider = false;

extern bool hostRandomFails;

struct ScopedRandomFailure {
  ScopedValue<bool> fails{hostRandomFails, true};
};

struct ScopedEmptyCngApi {
  ScopedEmptyCngApi() {}
};

/// Without a platform provider nothing is counted.
struct ScopedHashedBytes {
  uint64_t Count() const { return 0; }
};

#endif

/// The providers that this build has.
inline std::vector<Provider> TestedProviders() {
  if (kHasPlatformProvider) return {Provider::kOwn, Provider::kPlatform};
  return {Provider::kOwn};
}

}  // namespace tamble
