#include "net/kerberos/embedded_kerberos.h"

#include "framework/date_time.h"
#include "net/http/http_base.h"

namespace tamble {

Status EmbeddedKerberos::ResetForOwner(HttpBase& newOwner) {
  owner = &newOwner;
  return Reset();
}

void EmbeddedKerberos::FollowOwnersTimeout() {
  const int32_t timeout = owner != nullptr ? owner->GetTimeout() : 0;
  if (timeout <= 0) return SetTimeout(kDefaultTimeoutSeconds);
  SetTimeout(owner->IsTimeoutInMilliseconds() ? static_cast<int32_t>((timeout - 1) / kMsPerSecond + 1) : timeout);
}

int32_t EmbeddedKerberos::GetCodePage() const { return owner != nullptr ? owner->GetCodePage() : CodePage; }

void EmbeddedKerberos::Log(int32_t level, std::string_view text, std::string_view /*type*/) {
  LogToOwner(level, {"[Kerberos] ", text});
}

void EmbeddedKerberos::TracePacket(PacketDirection direction, std::string_view text) {
  LogToOwner(kDebugLevel, {"[Kerberos] Direction: ", static_cast<int32_t>(direction), ", Description: ", text});
}

void EmbeddedKerberos::LogToOwner(int32_t level, TextPieces text) {
  if (owner != nullptr) owner->LogAtLevel(level, text, "Kerberos");
}

}  // namespace tamble
