#include "net/kerberos/embedded_kerberos.h"

#include "framework/date_time.h"

namespace tamble {

Status EmbeddedKerberos::ResetForOwner(Owner& newOwner) {
  owner = &newOwner;
  return Reset();
}

void EmbeddedKerberos::FollowOwnersTimeout() {
  const int32_t timeout = owner != nullptr ? owner->KerberosTimeout() : 0;
  if (timeout <= 0) return SetTimeout(kDefaultTimeoutSeconds);
  SetTimeout(owner->IsKerberosTimeoutInMilliseconds() ? static_cast<int32_t>((timeout - 1) / kMsPerSecond + 1)
                                                      : timeout);
}

int32_t EmbeddedKerberos::GetCodePage() const { return owner != nullptr ? owner->KerberosCodePage() : CodePage; }

void EmbeddedKerberos::Log(int32_t level, std::string_view text, std::string_view /*type*/) {
  LogToOwner(level, {"[Kerberos] ", text});
}

void EmbeddedKerberos::TracePacket(PacketDirection direction, std::string_view text) {
  LogToOwner(kDebugLevel, {"[Kerberos] Direction: ", static_cast<int32_t>(direction), ", Description: ", text});
}

void EmbeddedKerberos::LogToOwner(int32_t level, TextPieces text) {
  if (owner != nullptr) owner->LogKerberos(level, text, "Kerberos");
}

}  // namespace tamble
