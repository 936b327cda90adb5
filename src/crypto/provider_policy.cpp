/*
 * Decides whether a default request goes to the platform and which algorithms FIPS mode admits.
 * The preference functions check that the platform is present, then the algorithm, and for ciphers
 * also the mode, nonce length and settings.
 */
#include "crypto/provider_policy.h"

#include "crypto/cipher/cipher_settings.h"
#include "crypto/platform/platform_provider.h"

namespace tamble {

bool IsPlatformHash(HashId hash) {
  return hash == HashId::kSha1 || hash == HashId::kSha256 || hash == HashId::kSha384 || hash == HashId::kSha512;
}

bool PlatformHashPreferred(EngineId id) {
  // `id` may name a hash or an HMAC, so both mappings are tried and one match is enough.
  return HasPlatformHashes() &&
         (IsPlatformHash(InternalHashIdFromEngineId(id)) || IsPlatformHash(InternalHashIdFromHmacId(id)));
}

bool PlatformCipherPreferred(EngineId id, const CipherParameters& parameters) {
  if (!HasPlatformCiphers()) return false;
  CipherSettings settings;
  settings.Read(parameters.settings);
  if (id == EngineId::kAesGcm) return parameters.iv.size() == kPlatformGcmIvLength && !settings.KeepsGcmOwn();
  if (id != EngineId::kAes && id != EngineId::kTripleDes) return false;
  switch (parameters.mode) {
    case CipherMode::kEcb:
    case CipherMode::kCbc:
    case CipherMode::kCtr: return true;
    // Byte-wise feedback needs no further test; whole-block feedback depends on what the loaded
    // CNG supports.
    case CipherMode::kCfb: return settings.FeedsBackBytes() || CfbFullBlockSupported();
    default: return false;
  }
}

bool IsHashAllowedInFips(HashId hash) {
  return !ProcessSettings::UseFIPSCompliantAPI || IsPlatformHash(hash) || hash == HashId::kSha224;
}

bool IsCipherAllowedInFips(EngineId id) {
  return !ProcessSettings::UseFIPSCompliantAPI || id == EngineId::kAes || id == EngineId::kAesGcm ||
         (id == EngineId::kTripleDes && ProcessSettings::Allow3DESInFIPS);
}

}  // namespace tamble
