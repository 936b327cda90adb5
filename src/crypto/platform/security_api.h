#pragma once

#include "framework/platform/windows.h"

#ifndef SECURITY_WIN32
#define SECURITY_WIN32
#endif
#include <sspi.h>

#include "crypto/platform/entry_point.h"

#define TAMBLE_SECURITY_FUNCTIONS(X) \
  X(AcceptSecurityContext)           \
  X(AcquireCredentialsHandleA)       \
  X(ApplyControlToken)               \
  X(DecryptMessage)                  \
  X(DeleteSecurityContext)           \
  X(EncryptMessage)                  \
  X(FreeContextBuffer)               \
  X(FreeCredentialsHandle)           \
  X(InitializeSecurityContextA)      \
  X(QueryContextAttributesA)

namespace tamble {

/// The security support provider interface of secur32.dll, behind Schannel, NTLM, Negotiate and Kerberos. It is bound
/// when the socket library starts: `SecurityApi::DecryptMessage(...)`. A missing function tests false, and calling it
/// gives SEC_E_UNSUPPORTED_FUNCTION.
struct SecurityApi {
  static void Load() { boundLibrary.Load(); }
  static void Unload() { boundLibrary.Unload(); }

#define TAMBLE_DECLARE(name) \
  static inline EntryPoint<decltype(SecurityFunctionTableA::name), SEC_E_UNSUPPORTED_FUNCTION> name;
  TAMBLE_SECURITY_FUNCTIONS(TAMBLE_DECLARE)
#undef TAMBLE_DECLARE

 private:
  static BoundLibrary boundLibrary;
};

}  // namespace tamble
