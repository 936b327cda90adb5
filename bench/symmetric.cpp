// Hashing and sealing one full TLS record, beside the portable implementations of another library.

#include <bearssl.h>
#include <benchmark/benchmark.h>

#include "crypto/crypto_component.h"

namespace tamble {
namespace {

// ChaCha20 takes all 32 bytes of the key, and AES-128 only the first 16.
constexpr std::array<uint8_t, 32> kKey = {1};
constexpr std::array<uint8_t, 12> kNonce = {2};
constexpr std::array<uint8_t, 13> kAad = {3};
constexpr size_t kAes128KeyLength = 16;

// The BearSSL ciphers encrypt this in place, so its bytes change from pass to pass.
std::array<uint8_t, 16384> record;
// Holds a whole SHA-256 digest, or a 16-byte tag in its first half.
std::array<uint8_t, 32> result;

void HashOurs(benchmark::State& state) {
  ByteBuffer digest;
  while (state.KeepRunning()) {
    if (HashOneShot(EngineId::kSha256, record, digest).Failed()) state.SkipWithError("hashing failed");
  }
}

void HashPeer(benchmark::State& state) {
  while (state.KeepRunning()) {
    br_sha256_context hash;
    br_sha256_init(&hash);
    br_sha256_update(&hash, record.data(), record.size());
    br_sha256_out(&hash, result.data());
  }
}

void SealOurs(benchmark::State& state, EngineId cipher, size_t keyLength) {
  CryptoComponent holder;
  // The key is set up outside the timed loop, as GcmPeer does it too.
  if (holder.CreateCipher(cipher, {ByteView(kKey).first(keyLength), kNonce}).Failed()) std::abort();
  while (state.KeepRunning()) {
    ByteBuffer sealed;
    // Starts a new message under the same key, with a 16-byte tag. The nonce repeats, which
    // neither cipher allows for real traffic; here each output is dropped.
    if (holder.RekeyCipher({kNonce, 16, kAad}).Failed() ||
        holder.Cipher()->EncryptFinalWithTag(record, sealed).Failed()) {
      state.SkipWithError("sealing failed");
    }
  }
}

void GcmPeer(benchmark::State& state) {
  br_aes_big_ctr_keys aes;
  br_aes_big_ctr_init(&aes, kKey.data(), kAes128KeyLength);
  br_gcm_context gcm;
  // The GCM context keeps a pointer to the AES keys, so those must outlive it.
  br_gcm_init(&gcm, &aes.vtable, br_ghash_ctmul);
  while (state.KeepRunning()) {
    // BearSSL requires this order: reset with the nonce, add the additional data, flip to close
    // it, run over the text, then take the tag. The 1 given to run means encrypt.
    br_gcm_reset(&gcm, kNonce.data(), kNonce.size());
    br_gcm_aad_inject(&gcm, kAad.data(), kAad.size());
    br_gcm_flip(&gcm);
    br_gcm_run(&gcm, 1, record.data(), record.size());
    br_gcm_get_tag(&gcm, result.data());
  }
}

void ChaChaPeer(benchmark::State& state) {
  while (state.KeepRunning()) {
    // A single call encrypts the record and then computes the tag over the additional data and the
    // ciphertext. It takes the bare key each time, so unlike in GcmPeer no key setup stays outside
    // the loop.
    br_poly1305_ctmul_run(kKey.data(), kNonce.data(), record.data(), record.size(), kAad.data(), kAad.size(),
                          result.data(), br_chacha20_ct_run, 1);
  }
}

BENCHMARK(HashOurs)->Name("SHA-256 of 16 KB/ours");
BENCHMARK(HashPeer)->Name("SHA-256 of 16 KB/BearSSL");
BENCHMARK_CAPTURE(SealOurs, gcm, EngineId::kAesGcm, kAes128KeyLength)->Name("AES-128-GCM of 16 KB/ours");
BENCHMARK(GcmPeer)->Name("AES-128-GCM of 16 KB/BearSSL aes_big, ghash_ctmul");
BENCHMARK_CAPTURE(SealOurs, chacha, EngineId::kChaCha20Poly1305, kKey.size())->Name("ChaCha20-Poly1305 of 16 KB/ours");
BENCHMARK(ChaChaPeer)->Name("ChaCha20-Poly1305 of 16 KB/BearSSL chacha20_ct, poly1305_ctmul");

}  // namespace
}  // namespace tamble
