#include "net/socket_base.h"

#include "net/resolver.h"
#include "net/socket_library.h"
#include "net/winsock_errors.h"

namespace tamble {
namespace {

constexpr int32_t kMillisecondsPerSecond = 1000;
constexpr int32_t kLongestTimeout = INT32_MAX / kMillisecondsPerSecond;

constexpr uint32_t kWindowsVista = 6;
constexpr int32_t kBufferSizeBeforeVista = 64 * 1024;
constexpr int32_t kInBufferSize = 1024 * 1024;
constexpr int32_t kOutBufferSize = 256 * 1024;

Status ApplyBufferSize(const Socket& socket, int option, int32_t size) {
  return size == 0 ? kOk : socket.SetOption(SOL_SOCKET, option, size);
}

}  // namespace

Status SocketBase::Reset() {
  ResetErrorState();
  ReleaseSocket().Ignore();
  record.Reset();
  static_cast<SocketSettings&>(*this) = {};
  interruptRequested = interrupted = false;
  timeoutInMilliseconds = false;
  SetTimeout(0);
  engine.reset();
  useWindowsMessages = true;
  localHost.Clear();
  localAddresses = {};

  const bool modern = GetWindowsMajorVersion() >= kWindowsVista;
  inBufferSize = modern ? kInBufferSize : kBufferSizeBeforeVista;
  outBufferSize = modern ? kOutBufferSize : kBufferSizeBeforeVista;
  auth = {};
  auth.ExtendedProtection = IsWindows7OrLater();
  serverNtlm.Reset();
  proxyNtlm.Reset();
  return sslProvider.Reset();
}

// Polling needs no window, and without one AsyncSelect fails with a code of its own.
HWND SocketBase::Window() {
  window.Create();
  return window.Handle();
}

void SocketBase::SetTimeout(int32_t value, bool clearDeadline) {
  if (clearDeadline) deadline.Clear();
  timeoutMillis = std::clamp(value, -kLongestTimeout, kLongestTimeout);
  if (!timeoutInMilliseconds) timeoutMillis *= kMillisecondsPerSecond;
}

int32_t SocketBase::GetTimeout() const {
  return timeoutInMilliseconds ? timeoutMillis : timeoutMillis / kMillisecondsPerSecond;
}

// Deliberately keeps the number and changes what it means.
void SocketBase::SetTimeoutInMilliseconds(bool on) {
  const int32_t number = GetTimeout();
  timeoutInMilliseconds = on;
  SetTimeout(number);
}

void SocketBase::RenewDeadline() {
  if (!AbsoluteTimeout) StartDeadline();
}

Status SocketBase::SetLocalHost(std::string_view text) {
  ClearError();
  TRY(localHost.AssignString(text));
  return ResolveHost(localHost.Text(), localAddresses, 0, false);
}

ByteBuffer SocketBase::GetLocalHost() {
  constexpr size_t kLongestName = 100;
  ByteBuffer text = AddressText(localAddresses);
  if (!text.IsEmpty()) return text;
  char name[kLongestName + 1] = "";
  if (const Status status = SocketResult(gethostname(name, kLongestName)); status.Failed()) {
    SetWinsockErrorText(status);
  } else {
    text.AssignString(name).Ignore();
  }
  return text;
}

Status SocketBase::ResolveHost(std::string_view text, HostAddresses& out, int socketType, bool useGetAddrInfo) {
  out = {};
  if (text.empty()) return kOk;
  const auto resolvesAsIPv6 = [&] { return ResolveIPv6(text, out.v6, socketType).Ok(); };

  if (FamilyMode == AddressFamilyMode::kIPv6WhenItResolves) {
    UseIPv6 = resolvesAsIPv6();
    if (UseIPv6) return kOk;
  }
  if (UseIPv6) return CheckSocketCall(ResolveIPv6(text, out.v6, socketType));
  const Status status = LookUpIPv4(text, out.v4, useGetAddrInfo, socketType);
  if (status.Failed() && FamilyMode == AddressFamilyMode::kIPv6First && resolvesAsIPv6()) return kOk;
  return CheckSocketCall(status);
}

ByteBuffer SocketBase::AddressText(const HostAddresses& host) const {
  const SocketAddress& address = UseIPv6 || host.v4.IsUnspecified() ? host.v6 : host.v4;
  return address.IsUnspecified() ? ByteBuffer() : address.ToText();
}

Status SocketBase::SetInBufferSize(int32_t size) {
  ClearError();
  inBufferSize = size;
  return CheckSocketCall(ApplyBufferSize(socket, SO_RCVBUF, size));
}

Status SocketBase::SetOutBufferSize(int32_t size) {
  ClearError();
  outBufferSize = size;
  return CheckSocketCall(ApplyBufferSize(socket, SO_SNDBUF, size));
}

void SocketBase::ApplyBufferSizes() const {
  ApplyBufferSize(socket, SO_RCVBUF, inBufferSize).Ignore();
  ApplyBufferSize(socket, SO_SNDBUF, outBufferSize).Ignore();
}

Status SocketBase::SetupQosFlow(const SocketAddress& destination) {
  if (QOSTrafficType == 0 && QOSDSCPValue == 0) return kOk;
  return qosFlow.Join(socket.Handle(), destination, QOSTrafficType, QOSDSCPValue);
}

Status SocketBase::SendBytes(ByteView bytes, size_t& count) {
  return engine ? engine->Send(socket.Handle(), bytes, count) : socket.Send(bytes, count);
}

Status SocketBase::ReceiveBytes(MutableByteView room, size_t& count) {
  return engine ? engine->Receive(socket.Handle(), room, count) : socket.Receive(room, count);
}

Status SocketBase::RecordData(TrafficDirection direction, ByteView bytes) {
  if ((LogDebugOption & kLogSocketData) != 0) {
    SecureByteBuffer masked;
    if (direction == TrafficDirection::kReceived) {
      LogDebugData("RECEIVE", bytes).Ignore();
    } else if (AppendForLog(bytes, masked).Ok()) {
      LogDebugData("SEND", masked).Ignore();
    }
  }
  return record.Add(direction, bytes);
}

bool SocketBase::SetWinsockErrorText(Status code) {
  const std::string_view description = WinsockErrorDescription(code);
  SetErrorText({'[', code, "] ", description.empty() ? "(no description available)" : description});
  return !description.empty();
}

Status SocketBase::CheckSocketCall(Status outcome) {
  if (outcome.Ok()) return kOk;
  if (outcome == kFailed) {
    return SetError(outcome, "Initialization failed. Call StaticInit before attempting this operation.");
  }
  if (outcome == kInvalidAddress) {
    return SetError(outcome,
                    "The host address is invalid: a number must be four decimal parts from 0 to 255, without "
                    "leading zeros.");
  }
  SetWinsockErrorText(outcome);
  SetErrorCode(outcome);
  return outcome;
}

Status SocketBase::CheckPort(int32_t port) {
  return port >= 0 && port <= UINT16_MAX ? kOk : SetError(kInvalidPort, {"The port is invalid (", port, ")."});
}

}  // namespace tamble
