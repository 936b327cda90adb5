#pragma once

#include "framework/component.h"
#include "net/qos_api.h"
#include "net/socket_address.h"

namespace tamble {

/// Owns a handle of the QOS subsystem and the flow of one socket. The text of a failure goes to the owner.
class QosFlow {
 public:
  explicit QosFlow(Component& owner) : owner(owner) {}
  QosFlow(const QosFlow&) = delete;
  QosFlow& operator=(const QosFlow&) = delete;
  ~QosFlow();

  /// A `dscpValue` of 0 leaves the marking to the traffic type.
  Status Join(SOCKET socket, const SocketAddress& destination, int32_t trafficType, int32_t dscpValue);
  /// To be called while the socket is still open.
  void Leave();

 private:
  Status Fail(Status code, std::string_view what);

  Component& owner;
  HANDLE handle = nullptr;
  SOCKET member = INVALID_SOCKET;
  QosApi::FlowId flowId = 0;
};

}  // namespace tamble
