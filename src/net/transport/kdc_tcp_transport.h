#pragma once

#include "net/transport/quillpost.h"

namespace tamble {

/// The message transport as a Kerberos client needs it: raw data, a Timeout of a minute, and an owner to tell.
class KdcTcpTransport : public Quillpost {
 public:
  class Owner {
   public:
    virtual Status OnDataIn(ByteView bytes, std::string_view remoteHost, int32_t remotePort) = 0;

   protected:
    ~Owner() = default;
  };

  Status Reset();
  Status Interrupt() override;

  /// Null tells nobody.
  void SetOwner(Owner* newOwner) { owner = newOwner; }

 protected:
  Status DataIn(ByteView bytes, bool lineEnded) override;

 private:
  Owner* owner = nullptr;
};

}  // namespace tamble
