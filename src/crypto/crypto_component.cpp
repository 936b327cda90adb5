/*
 * Fills a component's single engine slot with a hash, HMAC or cipher from the library itself or
 * from Windows CNG. Each factory applies the FIPS policy, resolves the provider, lets PrepareSlot
 * drop an engine that does not fit, fills the slot if it is empty and initialises the engine. The
 * slot, its id and its provider change together, since the typed accessors cast the engine by the
 * id alone. The one-shot functions run the same path on a temporary holder.
 */
#include "crypto/crypto_component.h"

#include "crypto/cipher/internal_cipher.h"
#include "crypto/hash/internal_hash.h"
#include "crypto/hash/internal_hmac.h"
#include "crypto/platform/platform_provider.h"
#include "crypto/provider_policy.h"

namespace tamble {
namespace {

// Puts an engine from the provider into the slot, unless one was kept there.
template <class OwnEngine>
Status FillSlot(std::unique_ptr<AlgorithmEngine>& slot, Provider provider,
                Status (*makePlatformEngine)(std::unique_ptr<AlgorithmEngine>&)) {
  // A kept engine is not built again; the factory's Init call then sets it up for the new use.
  if (slot) return kOk;
  if (provider == Provider::kPlatform) return makePlatformEngine(slot);
  slot = MakeUnique<OwnEngine>();
  return slot ? kOk : kOutOfMemory;
}

Status CheckOffered(HashId hash, Provider provider) {
  if (provider == Provider::kPlatform) return IsPlatformHash(hash) ? kOk : kPlatformUnavailable;
  // An id that maps to no hash ends here, before an engine is made.
  return hash != HashId::kNone ? kOk : kNotOfferedByProvider;
}

}  // namespace

Status CryptoComponent::CreateHash(EngineId id, Provider provider) {
  const HashId hash = InternalHashIdFromEngineId(id);
  // Refusing before PrepareSlot leaves the engine that was held, and its id, as they were.
  if (!IsHashAllowedInFips(hash)) return kRefusedInFipsMode;
  const Provider resolved = ResolveProvider(provider, [&] { return PlatformHashPreferred(id); });
  PrepareSlot(id, provider, resolved);
  TRY(CheckOffered(hash, resolved));
  TRY(FillSlot<InternalHash>(engine, resolved, MakeCngHash));
  TRY(Hash()->Init(hash));
  if (IsKeccakAlgorithmId(id)) static_cast<InternalHash*>(Hash())->Context().SetKeccakPadding(true);
  return kOk;
}

Status CryptoComponent::CreateHmac(EngineId id, ByteView key, Provider provider) {
  const HashId hash = InternalHashIdFromHmacId(id);
  if (!IsHashAllowedInFips(hash)) return kRefusedInFipsMode;
  // For an empty key the preference is false without asking PlatformHashPreferred.
  const Provider resolved = ResolveProvider(provider, [&] { return !key.empty() && PlatformHashPreferred(id); });
  PrepareSlot(id, provider, resolved);
  TRY(CheckOffered(hash, resolved));
  TRY(FillSlot<InternalHmac>(engine, resolved, MakeCngHmac));
  return Hmac()->Init(hash, key);
}

Status CryptoComponent::CreateCipher(EngineId id, const CipherParameters& parameters, Provider provider) {
  if (!IsCipherAllowedInFips(id)) {
    SetErrorText({"The symmetrical algorithm ", CipherNameFromId(id), " is not supported in FIPS mode."});
    return kRefusedInFipsMode;
  }
  const Provider resolved = ResolveProvider(provider, [&] { return PlatformCipherPreferred(id, parameters); });
  const bool onPlatform = resolved == Provider::kPlatform;
  PrepareSlot(id, provider, resolved);
  if (onPlatform && (parameters.mode == CipherMode::kOfb || parameters.mode == CipherMode::kCts)) {
    // PrepareSlot may have kept an engine set up by an earlier call. Emptying the slot makes
    // Cipher() null, so a later RekeyCipher fails instead of running on with the earlier mode.
    engine.reset();
    SetErrorText("The cipher mode is not supported in Windows CNG implementation.");
    return kNotOfferedByProvider;
  }
  if (CipherNameFromId(id).empty()) return onPlatform ? kPlatformUnavailable : kNotOfferedByProvider;
  TRY(FillSlot<InternalCipher>(engine, resolved, MakeCngCipher));
  return Cipher()->Init(id, parameters);
}

Status CryptoComponent::RekeyCipher(const MessageParameters& message) {
  // Null for an empty slot and also when a hash or HMAC is held.
  if (Cipher() == nullptr) return kNotOfferedByProvider;
  // The limit concerns the platform engine alone; other IV lengths go on to the library's own
  // engine.
  if (engineProvider == Provider::kPlatform && engineId == EngineId::kAesGcm &&
      message.iv.size() != kPlatformGcmIvLength) {
    SetErrorText("Invalid IV size: Windows CNG requires that the IV size for AES-GCM must be 96 bits.");
    return kNotOfferedByProvider;
  }
  return Cipher()->Rekey(message);
}

void CryptoComponent::ReleaseEngine() {
  engine.reset();
  engineId = EngineId::kNone;
  engineProvider = Provider::kOwn;
}

void CryptoComponent::PrepareSlot(EngineId id, Provider requested, Provider resolved) {
  // Must run before the assignments, while the members still describe the present engine. Two
  // calls for the same id with kOwn keep it; with kDefault the second call drops it, as kDefault
  // never equals the stored provider.
  if (id != engineId || requested != engineProvider || resolved != engineProvider) engine.reset();
  engineId = id;
  engineProvider = resolved;
}

Status HashOneShot(EngineId id, ByteView data, ByteBufferBase& out) {
  CryptoComponent holder;
  TRY(holder.CreateHash(id));
  TRY(holder.Hash()->Update(data, true));
  // The output is written only after all input was taken, which is why `data` may view it. A
  // failure before this line leaves it untouched.
  return out.Assign(holder.Hash()->Digest());
}

Status HmacOneShot(EngineId id, ByteView key, ByteView data, ByteBufferBase& out) {
  CryptoComponent holder;
  TRY(holder.CreateHmac(id, key));
  TRY(holder.Hmac()->Update(data, true));
  return out.Assign(holder.Hmac()->Mac());
}

}  // namespace tamble
