#pragma once

#include "auth/ntlm_auth.h"
#include "framework/component.h"
#include "net/completion_engine.h"
#include "net/deadline.h"
#include "net/hidden_window.h"
#include "net/qos_flow.h"
#include "net/secure_settings.h"
#include "net/socket.h"
#include "net/traffic_record.h"

namespace tamble {

/// The values of the `UseIPv6` setting.
enum class AddressFamilyMode : uint8_t { kIPv4, kIPv6, kIPv6WhenItResolves, kIPv6First };

/// The settings of every socket component that may be written directly, with their defaults.
struct SocketSettings {
  /// How long one wait cycle may block.
  int32_t SelectWaitMillis = 20;
  /// The Timeout bounds a whole operation; otherwise traffic renews it.
  bool AbsoluteTimeout = false;
  bool IgnoreExternalEvents = false;
  bool IgnoreOtherWindowEvents = false;

  AddressFamilyMode FamilyMode = AddressFamilyMode::kIPv4;
  /// Names resolve as IPv6. It stays off in the mode kIPv6First, whatever family the socket has.
  bool UseIPv6 = false;
  bool UseGetAddrInfo = true;

  int32_t QOSTrafficType = 0;
  int32_t QOSDSCPValue = 0;
};

/// One step of an NTLM or Negotiate exchange.
struct TokenRequest {
  std::string_view scheme;
  /// The host for NTLM, the service principal name for Negotiate.
  std::string_view target;
  std::string_view user;
  std::string_view password;
  /// The peer's token in Base64. Without one, an exchange starts with the login above.
  std::string_view challenge;
};

/// The base of every socket component. Its socket never blocks: events come to OnMessage as WSAAsyncSelect sends
/// them, through a hidden window or by polling, and an operation that needs a result runs wait cycles until it has it.
/// Every class of the chain must be reset before its first use.
class SocketBase : public Component, public SocketSettings {
 public:
  /// Closes the socket without any event, restores the defaults and creates the window if there is none.
  Status Reset();
  Status Config(const ConfigRequest& request, ByteBuffer& result) override;

  // Waiting.

  /// One wait cycle. False means that the caller must stop waiting: the error text is then "Interrupted." or
  /// "Timeout.", or it is left alone when the application is closing.
  virtual bool ProcessEvents(int32_t waitMillis);
  bool DoEvents() { return ProcessEvents(SelectWaitMillis); }
  /// Handles up to 100 events that are already waiting.
  void FlushEvents();

  /// In seconds, or milliseconds with `TimeoutInMilliseconds`. Only a positive Timeout gives a deadline.
  void SetTimeout(int32_t value, bool clearDeadline = true);
  int32_t GetTimeout() const;
  bool IsTimeoutInMilliseconds() const { return timeoutInMilliseconds; }
  void StartDeadline() { deadline.Start(GetTickCount(), timeoutMillis); }
  /// Traffic has moved, so the Timeout starts again unless it is absolute.
  void RenewDeadline();

  /// Makes the next wait cycle end with "Interrupted.".
  void RequestInterrupt();
  /// Asked for, and not yet seen by a wait cycle.
  bool interruptRequested = false;
  /// A wait cycle has ended on a request. The caller clears it.
  bool interrupted = false;

  // Events.

  intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  /// Made on first use, which a part that lies idle, such as HTTP's Kerberos client, never comes to. Null on failure.
  HWND Window();
  /// Both are refused while a socket exists.
  Status SetUseWindowsMessages(bool use) override;
  Status SetUseIOCP(bool use);
  bool UsesWindowsMessages() const { return useWindowsMessages; }
  bool UsesIOCP() const { return engine != nullptr; }

  // The socket.

  bool HasSocket() const { return socket.IsOpen(); }
  /// Resolves the address to bind to; the empty text means any.
  virtual Status SetLocalHost(std::string_view text);
  /// The address that was set, or else the machine's name.
  virtual ByteBuffer GetLocalHost();
  std::string_view GetLocalHostSetting() const { return localHost.Text(); }
  /// 0 leaves the system's size.
  Status SetInBufferSize(int32_t size);
  Status SetOutBufferSize(int32_t size);

  /// Passes bytes that crossed the socket to the debug log and the traffic record.
  Status RecordData(TrafficDirection direction, ByteView bytes);

  // Errors.

  /// Sets the text to "[10061] Connection refused" or the like; false when the code has no description.
  bool SetWinsockErrorText(Status code);
  /// Passes on the outcome of a socket or resolver call, recording a failure with its text.
  Status CheckSocketCall(Status outcome);
  /// Refuses a number that is no port.
  Status CheckPort(int32_t port);

  SslProviderSettings sslProvider;

  // Authentication.

  /// Replaces `out` with the next token of that exchange, in Base64. A failure is recorded with its text.
  Status GetAuthToken(NtlmAuth& exchange, const TokenRequest& request, ByteBufferBase& out);
  /// The security context of Windows, for channel bindings. Null unless Windows runs a TLS connection.
  virtual CtxtHandle* SecurityContextHandle() { return nullptr; }

  SocketAuthSettings auth;
  NtlmAuth serverNtlm{auth};
  /// For a plain proxy or a tunnel, whose exchange may be interleaved with the server's.
  NtlmAuth proxyNtlm{auth};

 protected:
  SocketBase() = default;

  /// Asks for the FD_ bits of `events` to be reported with `message`; none stops the reports.
  Status AsyncSelect(uint32_t message, uint32_t events);
  /// Closes the socket and forgets its events, which a later socket with the same handle would take for its own.
  Status ReleaseSocket();
  /// Changes whenever a socket is released, so that code which raised an event can tell whether its handler has
  /// closed the socket, and perhaps opened another.
  uint32_t SocketSerial() const { return socketSerial; }
  /// As those of Socket, but through the completion engine when there is one.
  Status SendBytes(ByteView bytes, size_t& count);
  Status ReceiveBytes(MutableByteView room, size_t& count);
  /// Puts the socket into a flow until it is released, if the QOS settings ask for one.
  Status SetupQosFlow(const SocketAddress& destination);
  /// Appends bytes that were sent as the debug log may show them.
  virtual Status AppendForLog(ByteView sent, ByteBufferBase& out) const { return out.Append(sent); }
  /// Whether a read event would be acted on. While it would not, polling does not look for one.
  virtual bool WantsReadEvents() const { return true; }
  /// Has a read event reported once other events have had their turn.
  void ResumeReading();
  /// Like ResumeReading, but only a wait cycle reports the event, never the application's own message loop.
  void ResumeReadingInNextCycle() { readResumePending = true; }
  /// A send would block, so one write event is due when there is room again.
  void ExpectWriteEvent();

  /// Resolves `text` as the family mode asks, which may change `UseIPv6`. A failure is recorded with its text.
  Status ResolveHost(std::string_view text, HostAddresses& out, int socketType, bool useGetAddrInfo);
  AddressFamily FamilyInUse() const { return UseIPv6 ? AddressFamily::kIPv6 : AddressFamily::kIPv4; }
  /// The text of the host's address; empty when none is known.
  ByteBuffer AddressText(const HostAddresses& host) const;
  void ApplyBufferSizes() const;
  int32_t SocketHandle() const { return static_cast<int32_t>(socket.Handle()); }

  Socket socket;
  HostAddresses localAddresses;
  int32_t inBufferSize = 0;
  int32_t outBufferSize = 0;
  Deadline deadline;
  TrafficRecord record;

 private:
  bool TakeInterrupt();
  bool PumpMessage(int32_t waitMillis);
  void PollSocketEvents(int32_t waitMillis);
  void ReportEvent(uint32_t event, Status error = kOk);
  bool TakeFromMask(uint32_t event);

  void SetTimeoutInMilliseconds(bool on);
  Status CheckEventModeCanChange();

  HiddenWindow window{*this};
  std::unique_ptr<CompletionEngine> engine;
  /// After the socket, so that it is destroyed before it.
  QosFlow qosFlow{*this};
  ByteBuffer localHost;
  int32_t timeoutMillis = 0;
  bool timeoutInMilliseconds = false;
  bool useWindowsMessages = true;
  bool inOwnDispatch = false;
  bool lastCycleWasIdle = false;
  bool readResumePending = false;
  uint32_t notifyMessage = 0;
  /// Polling takes the connect and write bits out as it reports them.
  uint32_t eventMask = 0;
  uint32_t socketSerial = 0;
};

}  // namespace tamble
