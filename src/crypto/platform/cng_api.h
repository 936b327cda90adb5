#pragma once

#include "framework/platform/windows.h"

#include <bcrypt.h>
#include <ncrypt.h>
#include <wincrypt.h>

#include <string_view>

#include "crypto/crypto_status.h"
#include "crypto/platform/entry_point.h"
#include "framework/bytes.h"

#define TAMBLE_BCRYPT_FUNCTIONS(X) \
  X(BCryptCloseAlgorithmProvider)  \
  X(BCryptCreateHash)              \
  X(BCryptDecrypt)                 \
  X(BCryptDeriveKey)               \
  X(BCryptDeriveKeyPBKDF2)         \
  X(BCryptDestroyHash)             \
  X(BCryptDestroyKey)              \
  X(BCryptDestroySecret)           \
  X(BCryptDuplicateHash)           \
  X(BCryptEncrypt)                 \
  X(BCryptExportKey)               \
  X(BCryptFinalizeKeyPair)         \
  X(BCryptFinishHash)              \
  X(BCryptGenRandom)               \
  X(BCryptGenerateKeyPair)         \
  X(BCryptGenerateSymmetricKey)    \
  X(BCryptGetProperty)             \
  X(BCryptHashData)                \
  X(BCryptImportKey)               \
  X(BCryptImportKeyPair)           \
  X(BCryptOpenAlgorithmProvider)   \
  X(BCryptSecretAgreement)         \
  X(BCryptSetProperty)             \
  X(BCryptSignHash)                \
  X(BCryptVerifySignature)

#define TAMBLE_NCRYPT_FUNCTIONS(X) \
  X(NCryptCreatePersistedKey)      \
  X(NCryptDecrypt)                 \
  X(NCryptDeleteKey)               \
  X(NCryptDeriveKey)               \
  X(NCryptEncrypt)                 \
  X(NCryptExportKey)               \
  X(NCryptFinalizeKey)             \
  X(NCryptFreeObject)              \
  X(NCryptImportKey)               \
  X(NCryptOpenKey)                 \
  X(NCryptOpenStorageProvider)     \
  X(NCryptSecretAgreement)         \
  X(NCryptSetProperty)             \
  X(NCryptSignHash)                \
  X(NCryptTranslateHandle)         \
  X(NCryptVerifySignature)

#define TAMBLE_ADVAPI32_FUNCTIONS(X) \
  X(CryptAcquireContextA)            \
  X(CryptAcquireContextW)            \
  X(CryptDestroyKey)                 \
  X(CryptGenRandom)                  \
  X(CryptImportKey)                  \
  X(CryptReleaseContext)

namespace tamble {

/// The status of a CNG call: the library's own code where the function is missing, else the platform's code.
Status CngStatus(LONG result);

/// The functions of CNG and CryptoAPI, which are not linked but bound when the module is attached:
/// `TRY(CngStatus(CngApi::BCryptHashData(...)))`. A missing BCrypt function gives kPlatformUnavailable, a missing
/// NCrypt function kFailed, any other FALSE. So success is 0, and not merely a status that is not negative.
struct CngApi {
  static void LoadAll();
  /// Also closes the shared handles. Harmless when nothing is loaded.
  static void UnloadAll();

  /// A handle that all engines share and none closes: for SHA-1, SHA-256, SHA-384 and SHA-512, for these and MD5 with
  /// the HMAC flag, and for DH.
  static Status OpenShared(std::wstring_view algorithm, ULONG flags, BCRYPT_ALG_HANDLE& handle);

  /// Asks the platform once.
  static bool CfbFullBlockSupported();

#define TAMBLE_DECLARE(name) static inline EntryPoint<decltype(&::name), kPlatformUnavailable.Code()> name;
  TAMBLE_BCRYPT_FUNCTIONS(TAMBLE_DECLARE)
#undef TAMBLE_DECLARE
#define TAMBLE_DECLARE(name) static inline EntryPoint<decltype(&::name), kFailed.Code()> name;
  TAMBLE_NCRYPT_FUNCTIONS(TAMBLE_DECLARE)
#undef TAMBLE_DECLARE
#define TAMBLE_DECLARE(name) static inline EntryPoint<decltype(&::name)> name;
  TAMBLE_ADVAPI32_FUNCTIONS(TAMBLE_DECLARE)
  TAMBLE_DECLARE(CryptAcquireCertificatePrivateKey)
#undef TAMBLE_DECLARE

 private:
  static BoundLibrary libraries[4];
};

/// Windows declares most inputs without const.
inline PUCHAR InputPointer(ByteView bytes) { return const_cast<PUCHAR>(bytes.data()); }

/// Sets a property of an algorithm or a key. A text is passed with its terminator.
Status SetCngProperty(BCRYPT_HANDLE object, const wchar_t* name, std::wstring_view text);
Status SetCngProperty(BCRYPT_HANDLE object, const wchar_t* name, ULONG number);

/// Opens the software key storage provider, unless `provider` is open already.
Status AcquireKeyStorageProvider(NCRYPT_PROV_HANDLE& provider);
/// Frees and clears a handle that may be empty.
Status FreeNCryptObject(NCRYPT_HANDLE& object);

}  // namespace tamble
