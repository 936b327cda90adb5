#pragma once

#include "auth/kerberos/gss_tokens.h"
#include "auth/kerberos/kdc_exchange.h"
#include "auth/kerberos/krb5_config.h"
#include "net/kerberos/kdc_tcp_client.h"
#include "net/udp_port.h"

namespace tamble {

/// The settings of the Kerberos component that do not go into its messages, with their defaults.
struct KerberosOptions {
  /// Windows' own Kerberos package does all the work.
  bool usePlatformKerberosApi = false;
  bool logKerberosPackets = false;
  /// GetAuthToken gives Base64.
  bool encodeAuthToken = false;
  int32_t maxAuthRetryCount = 0;
  /// Accepting an AP-REQ tests its times.
  bool acceptChecks = true;
};

/// The Kerberos client. Reset it, name the KDC with `RemoteHost`, set the user, the password and `spn`, authenticate,
/// and take the token for the service from GetAuthToken.
class Kerberos : public UDPPort, public KerberosSettings, public KerberosOptions, public KerberosLog {
 public:
  static constexpr int32_t kDefaultTimeoutSeconds = 60;

  /// Must come before any other use. The keytab deliberately stays.
  Status Reset();
  /// The keywords of UDPPort and of SocketBase are not among its own.
  Status Config(const ConfigRequest& request, ByteBuffer& result) override;
  void SetLogLevel(int32_t level) override;
  /// Ends a running authentication, and its retries, with kWaitFailed.
  Status Interrupt() override;

  /// Refused while the UDP socket is open.
  Status SetUseTCP(bool use);
  Status SetKeytabFile(std::string_view name);
  const Keytab& GetKeytab() const { return keytab; }
  Status SetKrb5Config(std::string_view name) { return krb5Config.Load(name, *this); }

  /// Obtains fresh tickets and builds the token.
  Status Authenticate();
  /// Takes a missing realm or KDC from `Krb5Config`, and tries up to `maxAuthRetryCount` more times. It deliberately
  /// gives the status of the first failure with the text of the last.
  Status AuthenticateWithRetries();
  /// Valid until the next call or the next authentication.
  Status GetAuthToken(std::string_view& token);

  /// Takes a message from either road. One that is not the KDC's, or not expected, is ignored.
  Status OnKdcReply(ByteView reply, std::string_view host, int32_t port);
  bool IsKdc(std::string_view host, int32_t port);

  // What follows the token (RFC 4121).

  Status ParseApRepToken(ByteView token);
  Status AcceptApReq(ByteView token, bool wrapReply, ByteBufferBase& reply);
  GssContext context;
  GssTokens tokens{context, *this};

  void Log(int32_t level, std::string_view text, std::string_view type) override;
  void LogPacket(PacketDirection direction, std::string_view description, ByteView message) override;

 protected:
  virtual void WriteLog(int32_t /*level*/, std::string_view /*text*/, std::string_view /*type*/) {}
  virtual void TracePacket(PacketDirection /*direction*/, std::string_view /*text*/) {}

  Status DataIn(ByteView bytes, std::string_view host, int32_t port) override { return OnKdcReply(bytes, host, port); }

 private:
  Status ApplyKrb5Config();
  Status AuthenticateWithPlatform();
  Status RunExchange();
  void LogStart();
  Status EndExchange(Status outcome);

  // The road in use.
  Status SetChannelActive(bool on);
  Status SendToKdc(ByteView request);
  Status AwaitReply();
  Status FromTcp(Status status);

  Keytab keytab;
  Krb5Config krb5Config;
  KdcExchange exchange{*this, keytab, context, *this, *this};
  KdcTcpClient kdcTcpClient;
  bool useTcp = false;

  bool authenticating = false;
  /// Unlike the request to either road, this lasts until the next authentication.
  bool cancelled = false;
  /// The failure of a reply. The component's own error is cleared by many calls into the socket.
  Status resultCode;
  ByteBuffer resultText;
  ByteBuffer authToken;
  ByteBuffer tokenText;
};

}  // namespace tamble
