#include "net/qos_flow.h"

namespace tamble {

QosFlow::~QosFlow() {
  Leave();
  if (handle != nullptr) QosApi::QOSCloseHandle(handle);
}

Status QosFlow::Join(SOCKET socket, const SocketAddress& destination, int32_t trafficType, int32_t dscpValue) {
  QosApi::Version version{.major = 1, .minor = 0};
  if (handle == nullptr && !QosApi::QOSCreateHandle(&version, &handle)) {
    handle = nullptr;
    return Fail(kQosUnavailable, "Could not initialize the QOS/QWave subsystem");
  }

  Leave();
  member = socket;
  if (!QosApi::QOSAddSocketToFlow(handle, socket, destination.Native(), trafficType, QosApi::kNonAdaptiveFlow,
                                  &flowId)) {
    flowId = 0;
    return Fail(kQosRefused, "Could not set QOS parameters on socket");
  }
  if (dscpValue != 0 &&
      !QosApi::QOSSetFlow(handle, flowId, QosApi::kSetOutgoingDscpValue, sizeof(dscpValue), &dscpValue, 0, nullptr)) {
    return Fail(kQosRefused, "Could not set QOS DSCP Value on socket");
  }
  return kOk;
}

void QosFlow::Leave() {
  if (flowId != 0) QosApi::QOSRemoveSocketFromFlow(handle, member, std::exchange(flowId, 0), 0);
}

Status QosFlow::Fail(Status code, std::string_view what) {
  owner.SetErrorTextFromLastError(what);
  owner.SetErrorCode(code);
  return code;
}

}  // namespace tamble
