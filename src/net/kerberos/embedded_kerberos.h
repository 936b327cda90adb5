#pragma once

#include "net/kerberos/kerberos.h"

namespace tamble {

/// The Kerberos client inside the HTTP component, whose log and code page it shares.
class EmbeddedKerberos : public Kerberos {
 public:
  /// What the component that holds the client lends it.
  class Owner {
   public:
    /// The owner's Timeout, in its own unit.
    virtual int32_t KerberosTimeout() const = 0;
    virtual bool IsKerberosTimeoutInMilliseconds() const = 0;
    virtual int32_t KerberosCodePage() const = 0;
    virtual void LogKerberos(int32_t level, TextPieces message, std::string_view type) = 0;

   protected:
    ~Owner() = default;
  };

  Status ResetForOwner(Owner& newOwner);
  /// Takes the owner's Timeout if that sets a limit. Else it keeps one, since a lost datagram is never sent again.
  void FollowOwnersTimeout();

  int32_t GetCodePage() const override;
  void Log(int32_t level, std::string_view text, std::string_view type) override;

 private:
  void TracePacket(PacketDirection direction, std::string_view text) override;
  void LogToOwner(int32_t level, TextPieces text);

  Owner* owner = nullptr;
};

}  // namespace tamble
