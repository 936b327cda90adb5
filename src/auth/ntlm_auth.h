#pragma once

#include "auth/internal_ntlm.h"
#include "auth/ntlm_settings.h"
#include "auth/sspi_auth.h"

namespace tamble {

/// The NTLM or Negotiate exchange with one peer. Each step goes to the system or to our own NTLM, as the settings say.
class NtlmAuth {
 public:
  explicit NtlmAuth(const NtlmSettings& settings) : settings(settings) {}

  void Reset() {
    system.Reset();
    internal = {};
  }

  /// Starts an exchange. `scheme` is "NTLM" or "Negotiate", and `account` may be "DOMAIN\user".
  Status SetCredentials(std::string_view scheme, std::string_view account, std::string_view password) {
    return settings.UseSystemSSPI ? system.SetCredentials(scheme, account, password)
                                  : internal.SetCredentials(account, password);
  }

  Status GetToken(ByteBufferBase& out, std::string_view scheme, std::string_view server, ByteView input,
                  CtxtHandle* tlsContext) {
    if (settings.UseSystemSSPI) {
      return system.GetToken(out, scheme, server, input, tlsContext, settings.ExtendedProtection);
    }
    internal.UseNTLMV2 = settings.UseNTLMV2;
    return internal.GetToken(out, scheme, server, input);
  }

  std::string_view ErrorText() const { return settings.UseSystemSSPI ? system.ErrorText() : internal.ErrorText(); }
  std::string_view TraceText() const { return settings.UseSystemSSPI ? system.TraceText() : internal.TraceText(); }

 private:
  const NtlmSettings& settings;
  SspiAuth system;
  InternalNtlm internal;
};

}  // namespace tamble
