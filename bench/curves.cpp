// Key agreement beside the 32-bit-limb implementations of another library, as the product's limbs are 32 bits too.

#include <bearssl.h>
#include <benchmark/benchmark.h>

#include "pk/ec/ec_key_generation.h"
#include "pk/ec/ecdh.h"

namespace tamble {
namespace {

EcKeyParts NewKey(CurveId curve) {
  EcKeyParts key;
  if (GenerateEcKeyPair(curve, key).Failed()) std::abort();
  return key;
}

// One key plays both sides: its private half is combined with its own public half, so no second
// key is needed.
void AgreeOurs(benchmark::State& state, CurveId curve) {
  const EcKeyParts key = NewKey(curve);
  ByteBuffer secret;
  while (state.KeepRunning()) {
    if (EcdhSharedSecret(key.PrivateKeyData(), key, secret).Failed()) state.SkipWithError("agreement failed");
  }
}

void AgreePeer(benchmark::State& state, CurveId curve, const br_ec_impl* peer, int peerCurve) {
  // Both curve arguments must name the same curve, as the scalar made for one is used on the
  // other.
  const EcKeyParts key = NewKey(curve);
  const ByteView scalar = key.PrivateKeyData();
  size_t length = 0;
  const unsigned char* base = peer->generator(peerCurve, &length);
  // BearSSL's mul overwrites the point with the product, so it needs a copy of the constant
  // generator. Each pass then multiplies the result of the pass before. The length is that of the
  // encoded point: 65 bytes for P-256, 97 for P-384 and 32 for Curve25519.
  std::vector<uint8_t> point(base, base + length);
  while (state.KeepRunning()) {
    if (!peer->mul(point.data(), length, scalar.data(), scalar.size(), peerCurve)) state.SkipWithError("mul failed");
  }
}

// Name replaces the captured name, and the report pairs entries whose text before the last slash
// is equal.
BENCHMARK_CAPTURE(AgreeOurs, p256, CurveId::kSecp256r1)->Name("P-256 agreement/ours");
BENCHMARK_CAPTURE(AgreePeer, p256, CurveId::kSecp256r1, &br_ec_p256_m31, BR_EC_secp256r1)
    ->Name("P-256 agreement/BearSSL m31");
BENCHMARK_CAPTURE(AgreeOurs, p384, CurveId::kSecp384r1)->Name("P-384 agreement/ours");
BENCHMARK_CAPTURE(AgreePeer, p384, CurveId::kSecp384r1, &br_ec_prime_i31, BR_EC_secp384r1)
    ->Name("P-384 agreement/BearSSL i31");
BENCHMARK_CAPTURE(AgreeOurs, x25519, CurveId::kX25519)->Name("X25519/ours");
BENCHMARK_CAPTURE(AgreePeer, x25519, CurveId::kX25519, &br_ec_c25519_m31, BR_EC_curve25519)->Name("X25519/BearSSL m31");

}  // namespace
}  // namespace tamble
