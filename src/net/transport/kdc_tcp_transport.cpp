#include "net/transport/kdc_tcp_transport.h"

namespace tamble {

Status KdcTcpTransport::Reset() {
  constexpr int32_t kTimeoutSeconds = 60;
  TRY(ResetToDefaults());
  SetTimeout(kTimeoutSeconds);
  SingleLineMode = false;
  return kOk;
}

Status KdcTcpTransport::Interrupt() {
  RequestInterrupt();
  return kOk;
}

Status KdcTcpTransport::DataIn(ByteView bytes, bool lineEnded) {
  // The owner keeps what it needs, so nobody may ever empty the copy that is collected here.
  constexpr int64_t kMostBuffersKept = 20;
  if (static_cast<int64_t>(receivedData.Length()) > kMostBuffersKept * GetMaxLineLength()) receivedData.Clear();
  RenewDeadline();
  if (GetTimeout() != 0) TRY(Quillpost::DataIn(bytes, lineEnded));
  return owner != nullptr ? owner->OnDataIn(bytes, RemoteHostName(), GetRemotePort()) : kOk;
}

}  // namespace tamble
