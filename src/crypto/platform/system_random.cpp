/*
 * Fills buffers from CNG's system-preferred generator, or else from a CryptoAPI provider that is
 * acquired on first need and kept for later calls.
 */
#include "crypto/platform/system_random.h"

#include "crypto/platform/cng_api.h"

namespace tamble {
namespace {

constexpr char kKeyContainer[] = "_BJE_UUA_";

}  // namespace

Status SystemRandom::Generate(MutableByteView bytes) {
  if (bytes.empty()) return kOk;
  if (CngApi::BCryptGenRandom(nullptr, bytes.data(), bytes.size(), BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0) return kOk;
  const HCRYPTPROV handle = AcquireProvider();
  return handle != 0 && CngApi::CryptGenRandom(handle, bytes.size(), bytes.data()) ? kOk : kPlatformUnavailable;
}

void SystemRandom::Release() {
  if (const HCRYPTPROV handle = provider.exchange(0)) CngApi::CryptReleaseContext(handle, 0);
}

uintptr_t SystemRandom::AcquireProvider() {
  uintptr_t held = provider;
  if (held != 0) return held;

  HCRYPTPROV handle = 0;
  if (!CngApi::CryptAcquireContextA(&handle, kKeyContainer, nullptr, PROV_RSA_FULL, 0) &&
      !CngApi::CryptAcquireContextA(&handle, kKeyContainer, nullptr, PROV_RSA_FULL, CRYPT_NEWKEYSET)) {
    return provider;  // Another thread may just have made the container.
  }
  // Threads may acquire at once, but one handle is published. A failed exchange loads the winner's
  // handle into `held`, so the loser releases its own and returns that.
  if (provider.compare_exchange_strong(held, handle)) return handle;
  CngApi::CryptReleaseContext(handle, 0);
  return held;
}

}  // namespace tamble
