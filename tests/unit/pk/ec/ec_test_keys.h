/*
 * Builds keys and loaded engines for the EC tests. A step that fails here ends the test through
 * REQUIRE_OK, so callers see only the result they ask about.
 */
#pragma once

#include "pk/ec/soft_ec_provider.h"
#include "support/test.h"

namespace tamble {

inline EcKeyParts NewEcKey(CurveId curveId) {
  EcKeyParts parts;
  REQUIRE_OK(GenerateEcKeyPair(curveId, parts));
  return parts;
}

// Edwards and Montgomery curves keep the secret in privateKey, the others in d.
inline EcKeyParts EcKeyOfPrivate(CurveId curveId, ByteView secret) {
  EcKeyParts parts;
  parts.curveId = curveId;
  REQUIRE_OK((parts.IsEdwardsOrMontgomery() ? parts.privateKey : parts.d).Assign(secret));
  return parts;
}

inline EcKeyParts PublicHalf(const EcKeyParts& key) {
  EcKeyParts parts;
  REQUIRE_OK(parts.Assign(key, false));
  return parts;
}

inline std::unique_ptr<EcKeyEngine> EngineOf(const EcKeyParts& parts) {
  auto engine = std::make_unique<SoftEcProvider>();
  REQUIRE_OK(engine->SetKeyParts(parts));
  return engine;
}

inline bool Verifies(const EcKeyParts& key, ByteView hash, ByteView signature) {
  // True at first, so VerifyHash has to clear it.
  bool valid = true;
  REQUIRE_OK(EngineOf(key)->VerifyHash(hash, signature, valid));
  return valid;
}

}  // namespace tamble
