// RSA beside the 32-bit-limb implementation of another library, as the product's limbs are 32 bits too.

#include <bearssl.h>
#include <benchmark/benchmark.h>

#include "pk/rsa_operations.h"

namespace tamble {
namespace {

constexpr int32_t kBits = 2048;

// A key and its separate numbers from the same generation. Each Fixture makes its own key, so the
// benchmarks share the key size but not the key.
struct Fixture {
  Fixture() {
    if (key.SetKeySize(kBits).Failed() || key.GenerateKey(true, parts).Failed()) std::abort();
    // The block is 2048 / 8 = 256 bytes long, as the modulus is. Its first byte, 0x42, is below
    // the 0x80 or more that a 2048-bit modulus starts with, so the number is in range for RSA.
    if (block.AppendRepeated(kBits / 8, 0x42).Failed()) std::abort();
  }

  RsaKey key;
  RsaKeyParts parts;
  ByteBuffer block;
};

void Ours(benchmark::State& state, Status (*operation)(const RsaKey&, ByteView, ByteBuffer&)) {
  const Fixture fixture;
  while (state.KeepRunning()) {
    ByteBuffer out;
    if (operation(fixture.key, fixture.block, out).Failed()) state.SkipWithError("the operation failed");
  }
}

void PeerPublic(benchmark::State& state) {
  // The names bind to Fixture's members in the order of their declaration. The peer's key only
  // points into the parts, which therefore have to last as long as the loop.
  auto [key, parts, block] = Fixture();
  const br_rsa_public_key peerKey{parts.n.Data(), parts.n.Length(), parts.e.Data(), parts.e.Length()};
  while (state.KeepRunning()) {
    // The result replaces the block. It is below the modulus again, so it is valid input for the
    // next pass.
    if (!br_rsa_i31_public(block.Data(), block.Length(), &peerKey)) state.SkipWithError("the operation failed");
  }
}

void PeerPrivate(benchmark::State& state) {
  auto [key, parts, block] = Fixture();
  // BearSSL works from the two primes and their exponents, and needs the modulus only as a bit
  // length.
  const br_rsa_private_key peerKey{kBits,
                                   parts.p.Data(),
                                   parts.p.Length(),
                                   parts.q.Data(),
                                   parts.q.Length(),
                                   parts.dP.Data(),
                                   parts.dP.Length(),
                                   parts.dQ.Data(),
                                   parts.dQ.Length(),
                                   parts.qInv.Data(),
                                   parts.qInv.Length()};
  while (state.KeepRunning()) {
    // No length is passed: BearSSL takes it from the key's bit length, here 256 bytes.
    if (!br_rsa_i31_private(block.Data(), &peerKey)) state.SkipWithError("the operation failed");
  }
}

BENCHMARK_CAPTURE(Ours, publicOp, RsaPublicOp)->Name("RSA-2048 public/ours");
BENCHMARK(PeerPublic)->Name("RSA-2048 public/BearSSL i31");
BENCHMARK_CAPTURE(Ours, privateOp, RsaPrivateBlock)->Name("RSA-2048 private/ours");
BENCHMARK(PeerPrivate)->Name("RSA-2048 private/BearSSL i31");

}  // namespace
}  // namespace tamble
