/*
 * Declares one run-time entry point for each listed crypt32.dll function, so that the program can
 * start without linking to them. The same list drives both the declarations here and the binding
 * in the library's callback, which keeps the two in step. Load must run before the calls can reach
 * Windows; until then they return their defaults.
 */
#pragma once

#include "framework/platform/windows.h"

#include <wincrypt.h>

#include "crypto/platform/entry_point.h"

// A name added here must be declared in the Windows headers, which supply its type, and must match
// the DLL's export exactly, because its text is what gets looked up. That is why
// CertOpenSystemStoreA carries its suffix.
#define TAMBLE_CRYPT32_FUNCTIONS(X)        \
  X(CertAddCertificateContextToStore)      \
  X(CertAddEncodedCertificateToStore)      \
  X(CertCloseStore)                        \
  X(CertCreateCertificateContext)          \
  X(CertDeleteCertificateFromStore)        \
  X(CertDuplicateCertificateContext)       \
  X(CertEnumSystemStore)                   \
  X(CertFindCertificateInStore)            \
  X(CertFreeCertificateChain)              \
  X(CertFreeCertificateContext)            \
  X(CertGetCertificateChain)               \
  X(CertGetCertificateContextProperty)     \
  X(CertGetIntendedKeyUsage)               \
  X(CertGetPublicKeyLength)                \
  X(CertNameToStrA)                        \
  X(CertOpenStore)                         \
  X(CertOpenSystemStoreA)                  \
  X(CertSetCertificateContextProperty)     \
  X(CertStrToNameA)                        \
  X(CertVerifyCertificateChainPolicy)      \
  X(CertVerifyTimeValidity)                \
  X(CryptAcquireCertificatePrivateKey)     \
  X(CryptDecodeObject)                     \
  X(CryptDecryptAndVerifyMessageSignature) \
  X(CryptDecryptMessage)                   \
  X(CryptEncodeObject)                     \
  X(CryptEncryptMessage)                   \
  X(CryptExportPublicKeyInfo)              \
  X(CryptFindOIDInfo)                      \
  X(CryptImportPublicKeyInfo)              \
  X(CryptMsgClose)                         \
  X(CryptMsgGetParam)                      \
  X(CryptMsgOpenToDecode)                  \
  X(CryptMsgUpdate)                        \
  X(CryptSignAndEncodeCertificate)         \
  X(CryptSignAndEncryptMessage)            \
  X(CryptSignMessage)                      \
  X(CryptVerifyCertificateSignature)       \
  X(CryptVerifyDetachedMessageSignature)   \
  X(CryptVerifyMessageSignature)           \
  X(PFXExportCertStore)                    \
  X(PFXImportCertStore)

namespace tamble {

/// The certificate functions of crypt32.dll, bound when the socket library starts: `Crypt32Api::CertOpenStore(...)`.
/// A missing one gives FALSE, 0 or null.
struct Crypt32Api {
  // A second call does nothing while the library is loaded.
  static void Load() { boundLibrary.Load(); }
  // Entry points are unbound before the library is freed, so a late call gets the default result
  // instead of jumping into unloaded code.
  static void Unload() { boundLibrary.Unload(); }

#define TAMBLE_DECLARE(name) static inline EntryPoint<decltype(&::name)> name;
  TAMBLE_CRYPT32_FUNCTIONS(TAMBLE_DECLARE)
#undef TAMBLE_DECLARE
  /// No header declares this one.
  static inline EntryPoint<decltype(&::CryptAcquireContextW)> CryptAcquireContextU;

 private:
  static BoundLibrary boundLibrary;
};

}  // namespace tamble
