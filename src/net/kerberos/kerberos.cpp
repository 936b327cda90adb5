#include "net/kerberos/kerberos.h"

#include "auth/kerberos/ap_acceptor.h"
#include "auth/kerberos/ap_reply.h"
#include "auth/sspi_auth.h"
#include "framework/base64.h"
#include "framework/hex.h"
#include "net/net_status.h"

namespace tamble {

Status Kerberos::Reset() {
  constexpr int32_t kKerberosPort = 88;
  TRY(UDPPort::Reset());
  TRY(kdcTcpClient.Attach(*this));
  SetTimeout(kDefaultTimeoutSeconds);
  AbsoluteTimeout = true;  // Each request starts it anew; a stranger's datagrams must not.
  TRY(SetRemotePort(kKerberosPort));

  static_cast<KerberosSettings&>(*this) = {};
  static_cast<KerberosOptions&>(*this) = {};
  useTcp = false;
  context = {};
  exchange.Clear();
  krb5Config.Clear();
  authToken.Clear();
  tokenText.Clear();
  return SetEncryptionTypes("*", *this);
}

Status Kerberos::SetUseTCP(bool use) {
  if (HasSocket()) return SetError(kKerberosInvalid, "TCP cannot be enabled. UDP is already in use.");
  useTcp = use;
  return kOk;
}

Status Kerberos::SetKeytabFile(std::string_view name) {
  const Status status = keytab.SetFile(name);
  return status.Ok() ? kOk : SetError(status, "Invalid keytab file");
}

Status Kerberos::Interrupt() {
  cancelled = true;
  if (useTcp) return kdcTcpClient.Interrupt();
  RequestInterrupt();
  return kOk;
}

// Authenticating.

Status Kerberos::AuthenticateWithRetries() {
  TRY(ApplyKrb5Config());
  const Status first = Authenticate();
  for (int32_t retries = 0; first.Failed() && !cancelled && retries < maxAuthRetryCount; ++retries) {
    if (Authenticate().Ok()) return kOk;
  }
  SetErrorCode(first);
  return first;
}

Status Kerberos::ApplyKrb5Config() {
  if (realm.IsEmpty()) TRY(realm.Assign(krb5Config.defaultRealm));
  const SplitText kdc = SplitAtChar(krb5Config.FirstKdc(realm.Text()), ':');
  if (kdc.before.empty() || !GetRemoteHost().IsEmpty()) return kOk;
  TRY(SetRemoteHost(kdc.before));
  return kdc.found ? SetRemotePort(ParseInt(kdc.after)) : kOk;
}

Status Kerberos::Authenticate() {
  if (authenticating) return SetError(kKerberosBusy, "Busy performing other action.");
  cancelled = false;
  authToken.Clear();
  tokenText.Clear();
  if (usePlatformKerberosApi) return AuthenticateWithPlatform();

  authenticating = true;
  const Status status = EndExchange(RunExchange());
  authenticating = false;
  return status;
}

Status Kerberos::AuthenticateWithPlatform() {
  constexpr std::string_view kPackage = "Kerberos";
  ByteBuffer account;
  if (!user.IsEmpty()) TRY(account.AssignAll({realm, '\\', user}));
  SspiAuth sspi;
  Status status = sspi.SetCredentials(kPackage, account.Text(), password.Text());
  if (status.Ok()) status = sspi.GetToken(authToken, kPackage, spn.Text(), {});
  return status.Ok() ? kOk : SetError(status, sspi.ErrorText());
}

Status Kerberos::RunExchange() {
  interruptRequested = false;
  resultCode = kOk;
  exchange.Clear();
  if (GetRemoteHost().IsEmpty()) return SetError(kKerberosInvalid, "Invalid KDC host");
  LogStart();

  ByteBuffer request;
  TRY(exchange.Advance(request));
  TRY(SetChannelActive(true));
  while (exchange.State() != KerberosMessageState::kDone) {
    if (cancelled) return SetError(kWaitFailed, "Interrupted.");
    if (!request.IsEmpty()) TRY(SendToKdc(request));
    const Status round = AwaitReply();
    if (resultCode.Failed()) return SetError(resultCode, resultText.Text());
    TRY(round);
    TRY(exchange.Advance(request));
  }
  return authToken.Assign(exchange.AuthToken());
}

Status Kerberos::EndExchange(Status outcome) {
  resultText.AssignString(ErrorText()).Ignore();
  exchange.End();
  interruptRequested = false;
  const Status closed = SetChannelActive(false);
  if (outcome.Failed()) return SetError(outcome, resultText.Text());
  LogInfo({"Authentication complete"});
  return closed;
}

Status Kerberos::OnKdcReply(ByteView reply, std::string_view host, int32_t port) {
  if (!exchange.AwaitsReply() || resultCode.Failed() || !IsKdc(host, port)) return kOk;
  resultCode = exchange.ParseKdcReply(reply);
  resultText.AssignString(ErrorText()).Ignore();
  return resultCode;
}

bool Kerberos::IsKdc(std::string_view host, int32_t port) {
  return GetRemoteHost().Equals(host) && GetRemotePort() == port;
}

Status Kerberos::GetAuthToken(std::string_view& token) {
  tokenText.Clear();
  TRY(encodeAuthToken ? AppendBase64(tokenText, authToken) : tokenText.Assign(authToken));
  token = tokenText.Text();
  return kOk;
}

Status Kerberos::ParseApRepToken(ByteView token) { return tamble::ParseApRepToken(token, context, *this, *this); }

Status Kerberos::AcceptApReq(ByteView token, bool wrapReply, ByteBufferBase& reply) {
  return tamble::AcceptApReq(token, keytab, {acceptChecks, wrapReply}, context, reply, *this);
}

// The two roads.

Status Kerberos::SetChannelActive(bool on) { return useTcp ? FromTcp(kdcTcpClient.SetActive(on)) : SetActive(on); }

Status Kerberos::SendToKdc(ByteView request) {
  if (useTcp) return FromTcp(kdcTcpClient.Send(request));
  StartDeadline();
  return SendTo(request);
}

Status Kerberos::AwaitReply() {
  if (useTcp) return FromTcp(kdcTcpClient.AwaitReply());
  return DoEvents() ? kOk : kWaitFailed;
}

Status Kerberos::FromTcp(Status status) { return status.Ok() ? kOk : SetError(status, kdcTcpClient.ErrorText()); }

// The log.

void Kerberos::SetLogLevel(int32_t level) {
  LogLevel = level;
  kdcTcpClient.SetLogLevel(level);
}

void Kerberos::Log(int32_t level, std::string_view text, std::string_view type) {
  if (level <= LogLevel) WriteLog(level, text, type);
}

void Kerberos::LogStart() {
  LogInfo({"Transport Protocol: ", useTcp ? "TCP" : "UDP"});
  LogInfo({"Starting authentication"});
  LogInfo({"Authentication Info:\r\n\tKDC: ", GetRemoteHost(), ':', GetRemotePort(), "\r\n\tSPN: ", spn,
           "\r\n\tUser: ", user});
  if (keytab.EntryCount() > 0) {
    LogInfo({"Using Keytab file (version: ", keytab.Version(), ", entries count: ", keytab.EntryCount(), ')'});
  }
}

void Kerberos::LogPacket(PacketDirection direction, std::string_view description, ByteView message) {
  const bool debugging = LogLevel >= kDebugLevel;
  ByteBuffer text;
  text.AssignString(description).Ignore();
  if ((logKerberosPackets || debugging) && text.AppendString("\r\n").Ok()) AppendHexDump(text, message).Ignore();
  TracePacket(direction, text.Text());
  LogPieces(LogLevel, {direction == PacketDirection::kSent ? "Sent " : "Received ", text},
            debugging ? "Debug" : "Info");
}

}  // namespace tamble
