#pragma once

#include "crypto/algorithm.h"
#include "crypto/cipher_engine.h"
#include "crypto/crypto_status.h"
#include "crypto/hash_engine.h"
#include "framework/component.h"

namespace tamble {

/// A component that holds one algorithm engine. Its factories choose the provider and apply the FIPS policy:
///
///     CryptoComponent holder;
///     TRY(holder.CreateHash(EngineId::kSha256));
///     TRY(holder.Hash()->Update(data, true));
///
/// They return a status and leave recording it to the caller; only the cipher factory sets error texts.
class CryptoComponent : public Component {
 public:
  Status CreateHash(EngineId id, Provider provider = Provider::kDefault);
  Status CreateHmac(EngineId id, ByteView key, Provider provider = Provider::kDefault);
  Status CreateCipher(EngineId id, const CipherParameters& parameters, Provider provider = Provider::kDefault);

  Status CreateHashByName(std::string_view name, Provider provider = Provider::kDefault) {
    return CreateHash(HashIdFromName(name), provider);
  }
  Status CreateHmacByName(std::string_view name, ByteView key, Provider provider = Provider::kDefault) {
    return CreateHmac(HmacIdFromName(name), key, provider);
  }
  Status CreateCipherByName(std::string_view name, const CipherParameters& parameters,
                            Provider provider = Provider::kDefault) {
    return CreateCipher(CipherIdFromName(name), parameters, provider);
  }

  /// Starts the next message of the held cipher.
  Status RekeyCipher(const MessageParameters& message);
  /// See AlgorithmEngine::Reset. An empty slot is fine.
  Status ResetEngine() { return engine ? engine->Reset() : kOk; }
  void ReleaseEngine();

  /// The held engine; null unless it is of that kind.
  HashEngine* Hash() const { return EngineIf<HashEngine>(IsHashAlgorithmId(engineId)); }
  MacEngine* Hmac() const { return EngineIf<MacEngine>(IsHmacAlgorithmId(engineId)); }
  CipherEngine* Cipher() const {
    return EngineIf<CipherEngine>(IsCipherAlgorithmId(engineId) || IsAeadAlgorithmId(engineId));
  }

  EngineId HeldEngineId() const { return engineId; }
  /// kOwn or kPlatform.
  Provider HeldProvider() const { return engineProvider; }

 protected:
  /// Records what the slot is to hold. The present engine stays only if it has that id and its provider is both the
  /// `requested` and the `resolved` one, so never for kDefault. The caller then fills an empty slot.
  void PrepareSlot(EngineId id, Provider requested, Provider resolved);

  template <class Engine>
  Engine* EngineIf(bool isOfThatKind) const {
    return isOfThatKind ? static_cast<Engine*>(engine.get()) : nullptr;
  }

  std::unique_ptr<AlgorithmEngine> engine;

 private:
  EngineId engineId = EngineId::kNone;
  Provider engineProvider = Provider::kOwn;
};

// One digest or MAC from the default provider. It replaces the contents of `out`, which the input may view.

Status HashOneShot(EngineId id, ByteView data, ByteBufferBase& out);
Status HmacOneShot(EngineId id, ByteView key, ByteView data, ByteBufferBase& out);

inline Status HashOneShotByName(std::string_view name, ByteView data, ByteBufferBase& out) {
  return HashOneShot(HashIdFromName(name), data, out);
}
inline Status HashDataByName(ByteView data, std::string_view name, ByteBufferBase& out) {
  return HashOneShotByName(name, data, out);
}

}  // namespace tamble
