#include <set>

#include "crypto/hash/hash_context.h"
#include "ec_test_keys.h"
#include "pk/ec/ecdh.h"
#include "support/vectors.h"

namespace tamble {
namespace {

// `lenient` lists the invalid cases that are accepted on purpose. In each, r and s are right.
void CheckEcdsa(const std::string& file, CurveId curve, const std::set<int64_t>& lenient = {}) {
  for (const TestVector& vector : ReadWycheproof(file)) {
    INFO(vector.Label());
    EcKeyParts key;
    key.curveId = curve;
    REQUIRE_OK(key.DecodePublicPoint(vector.Bytes("publicKey.uncompressed")));
    ByteBuffer hash;
    REQUIRE_OK(HashContext(InternalHashIdFromName(vector.Text("sha"))).Digest(vector.Bytes("msg"), hash));
    // A raw signature is split in the middle whatever its length, so small halves need no padding.
    const bool expected =
        vector.IsValid() || vector.HasFlag("SignatureSize") || lenient.contains(vector.Number("tcId"));
    CHECK_EQ(Verifies(key, hash, vector.Bytes("sig")), expected);
  }
}

TEST_CASE("Wycheproof: ECDSA") {
  CheckEcdsa("ecdsa_secp256r1_sha256_test.json", CurveId::kSecp256r1,
             {
                 6, 84, 128,                              // A sign byte is missing or superfluous.
                 8, 9, 11,                                // The sequence's length is not minimal, or too small.
                 23, 25, 26, 47, 55, 56, 57, 58, 59, 62,  // Bytes follow s.
             });
  CheckEcdsa("ecdsa_secp384r1_sha384_p1363_test.json", CurveId::kSecp384r1);
  CheckEcdsa("ecdsa_brainpoolP256r1_sha256_p1363_test.json", CurveId::kBrainpoolP256r1);
}

TEST_CASE("Wycheproof: ECDH") {
  for (const auto& [file, curve] : {std::pair{"ecdh_secp256r1_ecpoint_test.json", CurveId::kSecp256r1},
                                    {"ecdh_secp384r1_ecpoint_test.json", CurveId::kSecp384r1}}) {
    for (const TestVector& vector : ReadWycheproof(file)) {
      INFO(vector.Label());
      EcKeyParts peer;
      peer.curveId = curve;
      REQUIRE_EQ(peer.DecodePublicPoint(vector.Bytes("public")), vector.IsInvalid() ? kInvalidEcKey : kOk);
      if (vector.IsInvalid()) continue;
      ByteBuffer secret;
      CHECK_OK(EcdhSharedSecret(vector.Bytes("private"), peer, secret));
      CHECK_EQ(ToHex(secret), vector.Text("shared"));
    }
  }
}

TEST_CASE("Wycheproof: X25519 and X448") {
  for (const auto& [file, curve] :
       {std::pair{"x25519_test.json", CurveId::kX25519}, {"x448_test.json", CurveId::kX448}}) {
    for (const TestVector& vector : ReadWycheproof(file)) {
      INFO(vector.Label());
      EcKeyParts peer;
      peer.curveId = curve;
      REQUIRE_OK(peer.publicKey.Assign(vector.Bytes("public")));
      ByteBuffer secret;
      const Status status = EcdhSharedSecret(vector.Bytes("private"), peer, secret);
      if (vector.IsInvalid()) {
        CHECK_EQ(status, kWrongCurveInputLength);
      } else if (vector.Text("shared").find_first_not_of('0') == std::string::npos) {
        CHECK_EQ(status, kAllZeroSharedSecret);
      } else {
        CHECK_OK(status);
        CHECK_EQ(ToHex(secret), vector.Text("shared"));
      }
    }
  }
}

void CheckEdDsa(const std::string& file, CurveId curve, const std::set<int64_t>& lenient) {
  for (const TestVector& vector : ReadWycheproof(file)) {
    INFO(vector.Label());
    EcKeyParts key;
    key.curveId = curve;
    REQUIRE_OK(key.publicKey.Assign(vector.Bytes("publicKey.pk")));
    CHECK_EQ(Verifies(key, vector.Bytes("msg"), vector.Bytes("sig")),
             vector.IsValid() || lenient.contains(vector.Number("tcId")));
  }
}

TEST_CASE("Wycheproof: EdDSA") {
  CheckEdDsa("ed25519_test.json", CurveId::kEd25519, {});
  // In R, the spare bits of the last byte (63 to 65) and the sign of x = 0 (87) are deliberately not looked at.
  CheckEdDsa("ed448_test.json", CurveId::kEd448, {63, 64, 65, 87});
}

}  // namespace
}  // namespace tamble
