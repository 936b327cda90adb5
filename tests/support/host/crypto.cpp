// A system that has a random generator and no cryptography provider.

#include <sys/random.h>

#include "crypto/crypto_status.h"
#include "crypto/platform/platform_provider.h"
#include "crypto/platform/system_random.h"

namespace tamble {

// While this is true, Generate fails for any request that is not empty; an empty one still
// succeeds, because its loop does not run.
bool hostRandomFails = false;

Status SystemRandom::Generate(MutableByteView bytes) {
  while (!bytes.empty()) {
    const ssize_t count = hostRandomFails ? -1 : getrandom(bytes.data(), bytes.size(), 0);
    if (count < 0) return kPlatformUnavailable;
    // getrandom may deliver less than was asked for: if 60 of 100 bytes arrive, the next pass asks
    // for the other 40.
    bytes = bytes.subspan(count);
  }
  return kOk;
}

void SystemRandom::Release() {}

bool HasPlatformHashes() { return false; }
bool HasPlatformCiphers() { return false; }
bool CfbFullBlockSupported() { return false; }

// The factories leave the engine pointer untouched, in keeping with the false answers above.
Status MakeCngHash(std::unique_ptr<AlgorithmEngine>&) { return kPlatformUnavailable; }
Status MakeCngHmac(std::unique_ptr<AlgorithmEngine>&) { return kPlatformUnavailable; }
Status MakeCngCipher(std::unique_ptr<AlgorithmEngine>&) { return kPlatformUnavailable; }

Status CngPbkdf2Derive(std::string_view, ByteView, ByteView, uint64_t, MutableByteView) { return kPlatformUnavailable; }

}  // namespace tamble
