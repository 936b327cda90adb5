#pragma once

#include "framework/line_buffer.h"
#include "net/happy_eyeballs.h"
#include "net/socket_base.h"
#include "net/transfer_rate.h"
#include "net/transport/firewall_state.h"

namespace tamble {

/// The settings of a TCP transport that may be written directly, with their defaults.
struct TcpSettings {
  /// Bytes per second for blocking sends; 0 or less is no limit.
  int64_t MaxTransferRate = 0;
  /// The milliseconds after which a read event lets other events have their turn; 0 or less is never.
  int32_t MaxReceiveDataTime = 50;
  bool BindIPv6Address = true;
  /// The targets that are reached without the firewall; see ProxyExceptionMatch.
  ByteBuffer ProxyExceptionsList;
};

/// One TCP connection, direct or through a firewall. Nothing here waits, apart from the trial of IPv6 and the throttle:
/// what happens is reported to the level above, which may call back in from any report.
class TcpTransport : public SocketBase, public TcpSettings {
 public:
  /// The window message of the socket's events.
  static constexpr uint32_t kSocketMessage = 1125;

  ~TcpTransport() override;
  Status Reset();
  Status Config(const ConfigRequest& request, ByteBuffer& result) override;
  intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

  // The two ends. Their setters are refused while a socket exists.

  /// Resolves the text at once, unless a firewall is set.
  Status SetRemoteHost(std::string_view text);
  /// The resolved address; the text as it was set when a firewall is set.
  ByteBuffer GetRemoteHost() const;
  /// The text as it was set.
  std::string_view RemoteHostName() const { return endpoints.remoteHost.Text(); }
  /// The same without the "*" that leaves resolving to a SOCKS server: the name that a certificate must bear.
  std::string_view ServerName() const;
  Status SetRemotePort(int32_t port);
  int32_t GetRemotePort() const { return endpoints.remotePort; }
  /// The address of the last attempt to connect, which may be the firewall's.
  ByteBuffer GetTargetAddressText() const;

  /// While connected, these two give what the socket is bound to.
  ByteBuffer GetLocalHost() override;
  int32_t GetLocalPort() const;
  Status SetLocalPort(int32_t port);

  // Socket options, applied at once and to every later socket.

  void SetShareLocalPort(bool share);
  /// Off makes closing reset the connection.
  Status SetLinger(bool on);
  bool IsLingerOn() const { return options.linger; }
  Status SetLingerTime(int32_t seconds);
  Status SetNoDelay(bool on);
  Status SetKeepAlive(bool on);
  Status SetKeepAliveTime(int32_t milliseconds);
  Status SetKeepAliveInterval(int32_t milliseconds);

  // Connecting and closing.

  /// True starts connecting, with the outcome to follow in OnConnectResult; false closes.
  Status Connect(bool connect);
  /// Whether application data can flow.
  virtual bool IsConnected() const { return firewall.IsTunnelUp(); }
  bool IsSSLEnabled() const { return sslEnabled; }
  /// Hands on one last read and reports `reason` to OnDisconnected, once for each connection. Called from inside a
  /// delivery, it takes effect when that receive step ends.
  Status CloseConnection(Status reason = kOk);
  /// Whether a close is under way, or is waiting for a delivery to return.
  bool IsClosing() const { return link.closePending; }
  /// Drops the connection without any report, and turns `AcceptData` on.
  virtual void CloseSocket();

  // Receiving. The levels above hide SetEndOfLine and SetAcceptData, so that a tunnel can still reach these.

  /// A longer line is delivered in pieces. Refused while a socket exists.
  Status SetMaxLineLength(int32_t length);
  int32_t GetMaxLineLength() { return static_cast<int32_t>(ApplicationBuffer().Capacity()); }
  /// The empty text delivers data as it comes. What is already buffered is split anew.
  Status SetEndOfLine(std::string_view text);
  /// While off, data waits in the buffer and the socket; it is lost if the peer closes meanwhile. Clears the error.
  void SetAcceptData(bool accept);

  // Sending.

  /// What a send needs of the connection.
  enum class SendWhen { kConnected, kTunnelIsUp };
  /// Sends what the socket takes. After kWouldBlock, GetBytesSent tells how much that was, and OnReadyToSend follows.
  Status SendRaw(ByteView bytes, SendWhen when = SendWhen::kTunnelIsUp);
  virtual size_t GetBytesSent() const { return link.lastSendCount; }
  /// Bytes per second; -1 without a `MaxTransferRate`.
  int64_t CurrentTransferRate();
  /// Waits until the rate is down to `MaxTransferRate`.
  Status ThrottleSend();

  /// Sets the error text and returns the code.
  virtual Status SetErrorAndReturn(Status code, std::string_view text);

  FirewallState firewall{*this};
  SslConnectionSettings ssl;

 protected:
  enum class ReceiveMode {
    /// Read until the socket would block, or other events are due.
    kEvent,
    /// Read once, and hand on even an unfinished line.
    kOnce,
    /// The peer has closed: read all that it sent.
    kToEnd,
    /// Hand on the complete lines of the buffer without reading.
    kBufferedOnly,
  };

  static constexpr int32_t kDefaultMaxLineLength = 2048;

  TcpTransport() = default;

  // Reports to the level above.

  virtual void OnConnectResult(Status outcome) = 0;
  virtual void OnDisconnected(Status reason) = 0;
  /// The bytes are valid until this returns. `lineEnded` means nothing while there is no end-of-line text. A failure
  /// is the listener's own, which it reports itself: nothing more of the connection is handed on, and the connection
  /// closes with that code, unless the listener has closed it already.
  virtual Status OnDataIn(ByteView bytes, bool lineEnded) = 0;
  virtual void OnError(Status code, std::string_view text) = 0;
  virtual void OnReadyToSend() = 0;
  virtual void OnConnectionStatus(std::string_view event, Status code) = 0;
  virtual void Log(int32_t /*level*/, std::string_view /*text*/, std::string_view /*type*/) {}

  /// A tunnel's requests and replies pass through these two, so that they can be logged.
  virtual Status SendPlain(ByteView bytes) { return SendRaw(bytes, SendWhen::kConnected); }
  virtual void OnFirewallReply(ByteView /*bytes*/) {}
  Status AppendForLog(ByteView sent, ByteBufferBase& out) const override { return firewall.AppendMasked(sent, out); }

  /// Runs OnReceive unless it is running already, and then any close that had to wait for it.
  Status Receive(ReceiveMode mode);
  virtual Status OnReceive(ReceiveMode mode);
  /// The buffer in which application data is split into lines.
  virtual LineBuffer& ApplicationBuffer() { return receiveBuffer; }
  /// Counts the last send towards the transfer rate.
  void CountSentBytes();
  /// Fails while a socket exists, unless its close is being reported.
  Status RefuseWhileConnected();
  /// Fails as RefuseWhileConnected, and drops a socket whose close is being reported, so that the handler of the
  /// report may connect again at once.
  Status MakeWayForConnection();
  /// Inside the report of a close, or of a failure that ends the connection: the socket is still there, but the
  /// connection is over.
  virtual bool IsReportingClose() const { return link.closing && !link.connected; }

  LineBuffer receiveBuffer;
  bool sslEnabled = false;
  /// Cleared when a send would block.
  bool readyToSend = false;

 private:
  friend class FirewallState;

  struct Endpoints {
    ByteBuffer remoteHost;
    HostAddresses remoteAddresses;
    int32_t remotePort = 0;
    int32_t localPort = 0;
    SocketAddress lastTarget;
  };

  struct Options {
    bool shareLocalPort = false;
    bool linger = true;
    uint16_t lingerTime = 0;
    bool noDelay = false;
    bool keepAlive = false;
    int32_t keepAliveTime = 0;
    int32_t keepAliveInterval = 0;
  };

  /// All that ends with the socket.
  struct Link {
    bool connecting = false;
    bool connected = false;
    bool acceptData = true;
    bool inReceive = false;
    bool closePending = false;
    bool closing = false;
    bool peerClosed = false;
    /// The listener has failed a delivery.
    bool deliveryStopped = false;
    /// The first failure that asked for the close.
    Status closeReason;
    size_t lastSendCount = 0;
  };

  Status RefuseWhileInUse(Status code, std::string_view setting);
  bool SplitsAtAnyLineEnd() { return ApplicationBuffer().IsLineMode(); }
  void SplitAtAnyLineEnd(bool on) { ApplicationBuffer().SetLineMode(on); }

  // tcp_options.cpp
  void ApplyOptions();
  Status ApplyKeepAliveTimes();

  // tcp_connect.cpp
  bool ShouldBypassFirewall() const;
  Status StartAttempt(const SocketAddress& address);
  Status OpenSocket(const SocketAddress& target);
  void AbandonAttempt();
  void OnConnectEvent(Status outcome);
  Status ConnectIPv6First();
  Status ChooseAddressFamily(std::string_view name);
  Status ConnectAsDecided(std::string_view name);
  Status RunAddressFamilyTrial(std::string_view name);
  Status AwaitTrial();
  Status TryAddress(const SocketAddress& address);
  void LogTrial(TextPieces text);

  // tcp_data_path.cpp
  bool WantsReadEvents() const override;
  bool MayDeliver() const;
  Status DeliverReceived(ByteView bytes, bool lineEnded);
  void DeliverLines();
  Status DeliverUnfinishedLine();
  Status ReadSocket(size_t& count);
  Status OnReceiveFailure(Status error);
  void Record(TrafficDirection direction, ByteView bytes);
  void OnCloseEvent(Status error);
  void RequestClose(Status reason);
  Status FinishClose();

  Endpoints endpoints;
  Options options;
  Link link;
  TransferRate sendRate;
  HappyEyeballsState happyEyeballs;
  /// kWouldBlock while IPv6 is on trial, when a failure to connect is not reported upward.
  Status trialOutcome;
};

}  // namespace tamble
