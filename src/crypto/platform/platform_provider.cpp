/*
 * Tells whether the platform's cryptography can serve and builds the engines that run on it.
 * Hashes and ciphers are gated separately, each by the Windows version and one bound CNG function.
 * The engine makers test neither gate and report only a failed allocation.
 */
#include "crypto/platform/platform_provider.h"

#include "crypto/platform/cng_api.h"
#include "crypto/platform/cng_cipher.h"
#include "crypto/platform/cng_hash.h"
#include "crypto/platform/cng_names.h"
#include "framework/platform/system.h"

namespace tamble {
namespace {

template <class Engine>
Status Make(std::unique_ptr<AlgorithmEngine>& engine) {
  engine = MakeUnique<Engine>();
  return engine ? kOk : kOutOfMemory;
}

}  // namespace

bool HasPlatformHashes() { return IsWindowsVersion6OrLater() && CngApi::BCryptCreateHash; }
bool HasPlatformCiphers() { return IsWindowsVersion6OrLater() && CngApi::BCryptImportKey; }

bool CfbFullBlockSupported() { return CngApi::CfbFullBlockSupported(); }

Status MakeCngHash(std::unique_ptr<AlgorithmEngine>& engine) { return Make<CngHash>(engine); }
Status MakeCngHmac(std::unique_ptr<AlgorithmEngine>& engine) { return Make<CngHmac>(engine); }
Status MakeCngCipher(std::unique_ptr<AlgorithmEngine>& engine) { return Make<CngCipher>(engine); }

Status CngPbkdf2Derive(std::string_view prfName, ByteView password, ByteView salt, uint64_t iterations,
                       MutableByteView key) {
  BCRYPT_ALG_HANDLE prf = nullptr;
  // PBKDF2 runs its hash as an HMAC keyed with the password, hence the HMAC flag. If the algorithm
  // cannot be opened, `key` is left untouched.
  TRY(CngApi::OpenShared(CngPrfHashName(prfName), BCRYPT_ALG_HANDLE_HMAC_FLAG, prf));
  return CngStatus(CngApi::BCryptDeriveKeyPBKDF2(prf, InputPointer(password), password.size(), InputPointer(salt),
                                                 salt.size(), iterations, key.data(), key.size(), 0));
}

}  // namespace tamble
