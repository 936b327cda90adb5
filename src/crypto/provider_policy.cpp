#include "crypto/provider_policy.h"

#include "crypto/platform/platform_provider.h"
#include "framework/text.h"

namespace tamble {

bool IsPlatformHash(HashId hash) {
  return hash == HashId::kSha1 || hash == HashId::kSha256 || hash == HashId::kSha384 || hash == HashId::kSha512;
}

bool PlatformHashPreferred(EngineId id) {
  return HasPlatformHashes() &&
         (IsPlatformHash(InternalHashIdFromEngineId(id)) || IsPlatformHash(InternalHashIdFromHmacId(id)));
}

bool PlatformCipherPreferred(EngineId id, const CipherParameters& parameters) {
  if (!HasPlatformCiphers()) return false;
  if (id == EngineId::kAesGcm) {
    // The setting only picks the own engine, which checks the tag all the same.
    return parameters.iv.size() == kPlatformGcmIvLength &&
           !Contains(parameters.settings, "AESGCMSkipVerifyAuthTag=true");
  }
  if (id != EngineId::kAes && id != EngineId::kTripleDes) return false;
  switch (parameters.mode) {
    case CipherMode::kEcb:
    case CipherMode::kCbc:
    case CipherMode::kCtr: return true;
    case CipherMode::kCfb: return Contains(parameters.settings, "FeedbackSize=8") || CfbFullBlockSupported();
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
