#pragma once

#include "net/packet_capture.h"
#include "net/socket_base.h"

namespace tamble {

/// The settings of a UDPPort that may be written directly, with their defaults.
struct UdpSettings {
  // These take effect at the next activation.
  bool ShareLocalPort = false;
  bool DontFragment = false;
  /// Learn the address to which each datagram was sent.
  bool CaptureIPPacketInfo = false;

  /// Every wait cycle looks for datagrams, without waiting for an event.
  bool PumpDataInDoEvents = false;
};

/// Sends and receives datagrams: to and from anyone or, with `UseConnection`, one peer.
class UDPPort : public SocketBase, public UdpSettings {
 public:
  static constexpr uint32_t kSocketMessage = 1126;

  Status Reset();
  Status Config(const ConfigRequest& request, ByteBuffer& result) override;
  intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool ProcessEvents(int32_t waitMillis) override;

  bool IsActive() const { return HasSocket(); }
  /// Switching off first delivers what has arrived; inside a delivery it takes effect afterwards.
  /// A QOS failure leaves the port active.
  virtual Status SetActive(bool active);
  /// One datagram to the remote host and port. No bytes send nothing.
  virtual Status SendTo(ByteView bytes);

  // Addresses. Setting or getting the remote host clears the error.

  Status SetRemoteHost(std::string_view text);
  /// The address, not the name; empty without one.
  ByteBuffer GetRemoteHost();
  Status SetRemotePort(int32_t port);
  int32_t GetRemotePort() const { return state.remotePort; }
  Status SetLocalHost(std::string_view text) override;
  Status SetLocalPort(int32_t port);
  /// While active, these tell what the socket is bound to. The port is the socket error when that cannot be read.
  ByteBuffer GetLocalHost() override;
  int32_t GetLocalPort() const;

  // Options.

  Status SetUseConnection(bool use);
  Status SetMaxPacketSize(int32_t size);
  Status SetTypeOfService(int32_t type);
  int32_t GetTypeOfService();
  Status SetTimeToLive(int32_t hops);
  Status SetDontRoute(bool on);
  void SetAcceptData(bool accept);

  /// Twelve hex digits. Any text at all makes datagrams go out as raw frames. A reset keeps it and the next.
  ByteBuffer20 SourceMACAddress;
  ByteBuffer20 SourceIPAddress;

 protected:
  /// A datagram has arrived. A failure ends this round of receiving.
  virtual Status DataIn(ByteView /*bytes*/, std::string_view /*sourceAddress*/, int32_t /*sourcePort*/) { return kOk; }
  /// A datagram could not be received. The port stays active.
  virtual void OnError(Status /*code*/, std::string_view /*text*/) {}
  virtual void OnReadyToSend() {}

  bool WantsReadEvents() const override { return state.acceptData && !state.inReceive; }

  PacketCapture capture{*this};

 private:
  enum class ReceiveMode : uint8_t { kEvent, kDrain };

  Status OpenSocket();
  void ApplyOptionsBeforeBind();
  void ApplyOptions();
  Status Shutdown();
  Status CloseSocket();

  void Receive();
  Status ReceiveData(ReceiveMode mode);
  Status OnReceiveFailure(Status error);
  Status SendFromSourceAddress(ByteView bytes);
  Status SendRawFrame(ByteView bytes);
  Status FinishSend(Status outcome);

  SocketAddress RemoteAddress() { return state.remoteAddresses.Of(FamilyInUse()).WithPort(state.remotePort); }
  bool IsConnected() const { return state.useConnection && IsActive(); }
  int32_t GetMaxPacketSize() const { return static_cast<int32_t>(receiveBuffer.Length()); }

  struct State {
    HostAddresses remoteAddresses;
    int32_t remotePort = 0;
    int32_t localPort = 0;
    int32_t typeOfService = 0;
    int32_t timeToLive = 0;
    bool dontRoute = false;
    bool useConnection = false;
    bool acceptData = true;
    bool inReceive = false;
    bool closeRequested = false;
  } state;
  ByteBuffer20 receiveBuffer;
  ByteBuffer50 destinationAddress;
};

}  // namespace tamble
