#include "net/http/http.h"

#include <utility>

#include "net/kept_error.h"
#include "net/log_masking.h"
#include "net/socket_library.h"

namespace tamble {
namespace {

constexpr int32_t kDefaultTimeoutSeconds = 60;

/// A read costs about the same whatever its size, so the socket is read in blocks of many pieces.
constexpr int32_t kSocketReadSize = 256 * 1024;

/// Empty for an action that sends no request.
std::string_view VerbOf(HttpAction action) {
  switch (action) {
    case HttpAction::kGet: return "GET";
    case HttpAction::kPost: return "POST";
    case HttpAction::kHead: return "HEAD";
    case HttpAction::kPut: return "PUT";
    case HttpAction::kDelete: return "DELETE";
    case HttpAction::kPatch: return "PATCH";
    default: return {};
  }
}

}  // namespace

Status HTTP::Reset() {
  TRY(CheckIdle());
  TRY(ResetToDefaults());
  static_cast<HttpSettings&>(*this) = {};
  ResetRequestState();
  ResetTransferState();
  http2.Reset();
  redirectsLeft = MaxRedirectAttempts;
  useSystemProxy = false;
  route = Route::kDirect;
  TRY(FromKerberos(kerberos.ResetForOwner(*this)));
  SetLogLevel(kSummary);
  SetTimeout(kDefaultTimeoutSeconds);
  TRY(SetMaxLineLength(MaxLineLength));
  TRY(AcceptEncoding.AssignString("gzip, deflate"));
  TRY(SetUserAgent("Netvane HTTP Component - https://example.com/"));
  return SetHTTPVersion("1.1");
}

void HTTP::SetLogLevel(int32_t level) {
  LogLevel = level;
  kerberos.logKerberosPackets = level >= kSteps;
}

void HTTP::ResetRequestState() {
  output.Close();
  decoder.Reset();
  exchange = {};
  ClearResponseHead();
  Location.Clear();
  TransferredData.Clear();
  BytesTransferred = 0;
}

void HTTP::ResetTransferState() {
  ClearURL();
  for (ByteBufferBase* text : std::initializer_list<ByteBufferBase*>{
           &PostData, &ContentType, &Authorization, &ProxyUser, &ProxyPassword, &ProxyAuthorization, &Accept, &From,
           &IfModifiedSince, &Referer, &Pragma, &OtherHeaders}) {
    text->Clear();
  }
  AttachedFile.Clear();
  LocalFile.Clear();
  UploadStream = DownloadStream = nullptr;
  ReuseDigest = false;
  serverDigest = {};
  proxyDigest = {};
  logins = {};
  Cookies.Clear();
}

Status HTTP::DoActionAt(std::string_view url, HttpAction action) {
  TRY(CheckIdle());
  TRY(SetURL(url));
  return DoAction(action);
}

Status HTTP::DoAction(HttpAction action) {
  if (action == HttpAction::kInterrupt) return Interrupt();
  TRY(CheckIdle());
  // An asynchronous request that is still under way gives way to this one.
  if (exchange.awaitingResponse || !IsConnected()) DropConnection();
  run = {.action = action, .active = true, .asynchronous = GetTimeout() < 0};
  body.ForgetStream();
  Status outcome;
  do {
    outcome = RunAction();
  } while (outcome.Ok() && std::exchange(run.again, false));
  return EndAction(outcome);
}

Status HTTP::RunAction() {
  LogUrl(kSteps, "URL: ");
  LogAtLevel(kData, {"UseFIPSCompliantAPI: ", ProcessSettings::UseFIPSCompliantAPI ? "True" : "False"});
  StartDeadline();
  if (HasSocket()) FlushEvents();  // Notices that the server has closed a kept connection.
  ClearError();
  ResetRequestState();
  if (run.action == HttpAction::kReset) {
    GetOn302Redirect = false;
    ResetTransferState();
  }
  const std::string_view verb = VerbOf(run.action);
  if (verb.empty()) return kOk;
  if (UseWinInet) return RunWinInetAction(verb);
  return SendRequest(HTTPMethod.IsEmpty() ? verb : HTTPMethod.Text());
}

Status HTTP::EndAction(Status outcome) {
  if (!run.asynchronous && run.action != HttpAction::kReset) {
    const KeptError kept(*this);
    FlushEvents();
  }
  if (run.interrupted || (outcome == kWaitFailed && ErrorText().empty())) {
    DropConnection();
    outcome = SetError(kWaitFailed, "Interrupted.");
  }
  if (outcome.Ok()) ClearError();
  SetErrorCode(outcome);
  interruptRequested = interrupted = run.interrupted = run.active = false;
  return outcome;
}

Status HTTP::Interrupt() {
  TRY(kerberos.Interrupt());  // SetURL waits for the KDC before the action begins.
  if (!run.active) return kOk;
  run.interrupted = true;
  RequestInterrupt();
  if (InterruptImmediately && !exchange.busySending) DropConnection();
  return kOk;
}

Status HTTP::CheckIdle() { return run.active || delivering ? SetError(kBusy, "Busy performing current action.") : kOk; }

Status HTTP::CheckInterrupt() { return run.interrupted ? SetError(kWaitFailed, "Interrupted.") : kOk; }

Status HTTP::SetHTTPVersion(std::string_view version) {
  TRY(HTTPVersion.AssignString(version));
  TRY(CheckHTTPVersion());
  return ALPNExtension.AssignString(ProtocolsToOffer());
}

Status HTTP::SetAllowHTTPFallback(bool allow) {
  AllowHTTPFallback = allow;
  return HTTPVersion.Equals("2.0") ? ALPNExtension.AssignString(ProtocolsToOffer()) : kOk;
}

Status HTTP::CheckHTTPVersion() {
  const bool isHttp2 = HTTPVersion.Equals("2.0");
  if (!isHttp2 && !HTTPVersion.Equals("1.1") && !HTTPVersion.Equals("1.0")) {
    return SetError(kHttpInvalidVersion, "Invalid HTTP version. Please use a supported HTTP version (1.0, 1.1, 2.0).");
  }
  // The system's TLS offers application protocols only from Windows 8.1.
  sslProvider.SetReason(SslProviderSettings::kHttp2OnOldWindows, isHttp2 && !SocketLibrary::HasPlatformAlpn);
  return kOk;
}

Status HTTP::SetMaxLineLength(int32_t length) {
  TRY(Quillpost::SetMaxLineLength(length > 0 ? std::max(length, kSocketReadSize) : length));
  MaxLineLength = length;
  return kOk;
}

Status HTTP::SetUserAgent(std::string_view text) {
  TRY(UserAgent.AssignString(text));
  return firewall.SetUserAgent(UserAgent.Text());
}

void HTTP::SetLocalFile(std::string_view name) {
  if (!name.empty()) DownloadStream = nullptr;
  LocalFile = FileName::Narrow(name);
}

void HTTP::LogUrl(int32_t level, std::string_view before, std::string_view after) {
  ByteBuffer masked;
  if (Logs(level) && AppendMaskedUrl(URL.Text(), masked).Ok()) LogAtLevel(level, {before, masked, after});
}

}  // namespace tamble
