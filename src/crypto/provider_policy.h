#pragma once

// Which provider serves a request, and what FIPS mode allows.

#include "crypto/algorithm.h"
#include "crypto/cipher_engine.h"
#include "framework/process_settings.h"

namespace tamble {

/// The only length of a GCM nonce that Windows takes.
inline constexpr size_t kPlatformGcmIvLength = 12;

/// kOwn or kPlatform. `platformPreferred` is asked only when the choice is open.
template <class Predicate>
Provider ResolveProvider(Provider requested, Predicate platformPreferred) {
  if (ProcessSettings::UseFIPSCompliantAPI) return Provider::kPlatform;
  if (requested == Provider::kOwn || requested == Provider::kPlatform) return requested;
  return !ProcessSettings::UseInternalCryptoAPI && platformPreferred() ? Provider::kPlatform : Provider::kOwn;
}

/// For algorithms whose default is the library's own implementation.
inline Provider ResolveProvider(Provider requested) {
  return ResolveProvider(requested, [] { return false; });
}

/// Whether the platform engines run this hash: SHA-1, SHA-256, SHA-384 or SHA-512.
bool IsPlatformHash(HashId hash);

/// Whether the platform is present and serves a request for the default provider. `id` is a hash or an HMAC.
bool PlatformHashPreferred(EngineId id);
bool PlatformCipherPreferred(EngineId id, const CipherParameters& parameters);

/// Outside FIPS mode everything is allowed.
bool IsHashAllowedInFips(HashId hash);
bool IsCipherAllowedInFips(EngineId id);

}  // namespace tamble
