// The options and Config keywords of UDPPort.

#include "framework/setting.h"
#include "net/udp_port.h"

namespace tamble {

Status UDPPort::SetUseConnection(bool use) {
  if (IsActive()) {
    return SetError(kUseConnectionInUse, "Cannot change UseConnection option while the control is Active.");
  }
  state.useConnection = use;
  return kOk;
}

Status UDPPort::SetMaxPacketSize(int32_t size) {
  constexpr int32_t kLargest = 65536;
  if (IsActive()) return SetError(kReceiveBufferInUse, "Cannot change the MaxPacketSize while control is Active.");
  if (size < 1) return SetError(kInvalidSocketSetting, "Invalid MaxPacketSize value");
  return receiveBuffer.Resize(static_cast<size_t>(std::min(size, kLargest)));
}

Status UDPPort::SetTypeOfService(int32_t type) {
  ClearError();
  if (type == 0 && state.typeOfService == 0) return kOk;
  TRY(CheckSocketCall(socket.SetOption(IPPROTO_IP, IP_TOS, type)));
  state.typeOfService = type;
  return kOk;
}

int32_t UDPPort::GetTypeOfService() {
  if (int actual = 0; IsActive() && socket.GetOption(IPPROTO_IP, IP_TOS, actual).Ok()) state.typeOfService = actual;
  return state.typeOfService;
}

Status UDPPort::SetTimeToLive(int32_t hops) {
  ClearError();
  const int level = UseIPv6 ? IPPROTO_IPV6 : IPPROTO_IP;
  const int option = UseIPv6 ? IPV6_UNICAST_HOPS : IP_TTL;
  state.timeToLive = hops;
  const Status status = socket.SetOption(level, option, hops);
  if (int actual = 0; status.Failed() && socket.GetOption(level, option, actual).Ok()) state.timeToLive = actual;
  return CheckSocketCall(status);
}

Status UDPPort::SetDontRoute(bool on) {
  ClearError();
  state.dontRoute = on;
  return CheckSocketCall(socket.SetOption(SOL_SOCKET, SO_DONTROUTE, on));
}

Status UDPPort::Config(const ConfigRequest& request, ByteBuffer& result) {
  static constexpr auto kTimeToLive = kMember<&UDPPort::state, &State::timeToLive>;
  static constexpr Setting<UDPPort> kSettings[] = {
      Flag<kMember<&UDPPort::state, &State::useConnection>, &UDPPort::SetUseConnection>("UseConnection"),
      Flag<kMember<&UDPPort::state, &State::acceptData>, &UDPPort::SetAcceptData>("AcceptData"),
      Flag<&UDPPort::ShareLocalPort>("ShareLocalPort"),
      Flag<&UDPPort::DontFragment>("DontFragment"),
      Flag<&UDPPort::PumpDataInDoEvents>("PumpDataInDoEvents"),
      NumericFlag<&UDPPort::CaptureIPPacketInfo>("CaptureIPPacketInfo"),
      Number<&UDPPort::GetMaxPacketSize, &UDPPort::SetMaxPacketSize>("MaxPacketSize"),
      Number<&UDPPort::GetTypeOfService, &UDPPort::SetTypeOfService>("QOSFlags"),
      Number<kTimeToLive, &UDPPort::SetTimeToLive>("TimeToLive"),
      Number<kTimeToLive, &UDPPort::SetTimeToLive>("TTL"),
      Number<&UDPPort::inBufferSize, &UDPPort::SetInBufferSize>("InBufferSize"),
      Number<&UDPPort::outBufferSize, &UDPPort::SetOutBufferSize>("OutBufferSize"),
      Number<&UDPPort::SocketHandle, kReadOnly>("SocketHandle"),
      Number<&UDPPort::GetLocalPort, &UDPPort::SetLocalPort>("LocalPort"),
      Number<&UDPPort::LogLevel, &UDPPort::SetLogLevel>("LogLevel"),
      Text<&UDPPort::GetLocalHost, &UDPPort::SetLocalHost>("LocalHost"),
      Text<&UDPPort::destinationAddress, kReadOnly>("DestinationAddress"),
      Text<&UDPPort::SourceMACAddress>("SourceMACAddress"),
      Text<&UDPPort::SourceIPAddress>("SourceIPAddress"),
  };
  if (const auto* setting = FindSetting(kSettings, request)) return setting->apply(*this, request, result);
  return SocketBase::Config(request, result);
}

}  // namespace tamble
