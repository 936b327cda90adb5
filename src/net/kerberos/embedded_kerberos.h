#pragma once

#include "net/kerberos/kerberos.h"

namespace tamble {

class HttpBase;

/// The Kerberos client inside the HTTP component, whose log and code page it shares.
class EmbeddedKerberos : public Kerberos {
 public:
  Status ResetForOwner(HttpBase& newOwner);
  /// Takes the owner's Timeout if that sets a limit. Else it keeps one, since a lost datagram is never sent again.
  void FollowOwnersTimeout();

  int32_t GetCodePage() const override;
  void Log(int32_t level, std::string_view text, std::string_view type) override;

 private:
  void TracePacket(PacketDirection direction, std::string_view text) override;
  void LogToOwner(int32_t level, TextPieces text);

  HttpBase* owner = nullptr;
};

}  // namespace tamble
