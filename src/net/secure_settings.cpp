#include "net/secure_settings.h"

namespace tamble {

Status SslProviderSettings::Reset() {
  *this = {};
  TRY(SSLProvider.AssignString("Microsoft Unified Security Protocol Provider"));
  return SSLEnabledCipherSuites.AssignString("*");
}

void SslProviderSettings::SetSSLEnabledProtocols(uint32_t mask) {
  constexpr uint32_t kTls13Bits = 0x3000;
  SSLEnabledProtocols = mask;
  SetReason(kTls13, (mask & kTls13Bits) == kTls13Bits);
}

void SslProviderSettings::SetReason(Reason reason, bool holds) {
  internalTlsReasons = holds ? internalTlsReasons | reason : internalTlsReasons & ~reason;
}

Status SslConnectionSettings::Reset() {
  *this = {};
  return TlsSettings::Reset();
}

}  // namespace tamble
