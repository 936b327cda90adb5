#pragma once

#include "auth/digest_auth.h"
#include "net/http/content_decoder.h"
#include "net/http/http_base.h"
#include "net/http/http_settings.h"
#include "net/http/request_body.h"
#include "net/http2/http2_connection.h"
#include "net/http_status.h"
#include "net/kerberos/embedded_kerberos.h"
#include "net/net_status.h"
#include "net/response_reader.h"

namespace tamble {

class WinInetTransfer;

enum class HttpAction : uint8_t { kInterrupt, kGet, kPost, kHead, kReset, kPut, kDelete, kPatch };

/// The HTTP client. Reset it, set its properties and run an action; the status, headers and body of the answer are
/// then in the object. An answer other than 2xx is a failure.
///
/// A positive Timeout bounds each wait and 0 waits for ever. With a negative one an action only starts connecting, and
/// the answer comes through the events, without redirects or further tries.
class HTTP : public HttpBase,
             public HttpSettings,
             public UrlParts,
             private ResponseReader::Listener,
             private Http2Owner,
             private EmbeddedKerberos::Owner {
 public:
  HTTP() = default;
  ~HTTP() override { output.Close(); }

  /// Must come before any other use.
  Status Reset();
  Status Config(const ConfigRequest& request, ByteBuffer& result) override;
  void SetLogLevel(int32_t level) override;
  intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

  // Actions.

  Status Get(std::string_view url) { return DoActionAt(url, HttpAction::kGet); }
  Status Post(std::string_view url) { return DoActionAt(url, HttpAction::kPost); }
  /// Runs the action on the present URL, with the redirects and authentication rounds that it takes.
  Status DoAction(HttpAction action);
  /// Makes the running action end with kWaitFailed.
  Status Interrupt() override;
  /// Also sends the keep-alive PING of HTTP/2 when it is due.
  bool ProcessEvents(int32_t waitMillis) override;

  // Setters.

  /// Splits the URL into the UrlParts, `User` and `Password`, and builds `Authorization` from the last two.
  Status SetURL(std::string_view url, bool isRedirect = false);
  /// These two set `ALPNExtension` to match.
  Status SetHTTPVersion(std::string_view version);
  Status SetAllowHTTPFallback(bool allow);
  Status SetMaxLineLength(int32_t length);
  Status SetUserAgent(std::string_view text);
  /// A name takes the place of `DownloadStream`.
  void SetLocalFile(std::string_view name);
  void SetMaxRedirectAttempts(int32_t count) { redirectsLeft = MaxRedirectAttempts = count; }
  /// A change empties the credentials, so set the scheme first.
  void SetAuthScheme(HttpAuthScheme scheme);
  /// Switches to a scheme whose value the caller supplies.
  Status SetAuthorization(std::string_view value);
  void SetProxyAuthScheme(HttpAuthScheme scheme);
  Status SetProxyUser(std::string_view user);
  Status SetProxyPassword(std::string_view password);
  /// Takes the proxy from the user's system settings from now on, or stops doing so.
  Status ApplySystemProxy(bool use);

  // Results, besides those of ResponseHead.

  /// The text given to SetURL, which after a redirect is the Location as it came.
  SecureByteBuffer URL;
  ByteBuffer20 NegotiatedHTTPVersion;
  ByteBuffer TransferredData;
  std::string_view GetTransferredData() const { return TransferredData.Text(); }
  /// The body's bytes as they came, before any decompression.
  int64_t BytesTransferred = 0;
  /// Kept only while redirects are followed.
  ByteBuffer50 Location;
  SecureByteBuffer SentHeaders;
  ByteBuffer TransferredRequest;

  /// Makes the Negotiate tokens when `UseInternalKerberos` is on or it has a keytab.
  EmbeddedKerberos kerberos;
  /// Passes on the outcome of a call to it, taking over the text of a failure.
  Status FromKerberos(Status status) { return status.Ok() ? kOk : SetError(status, kerberos.ErrorText()); }

 private:
  enum class Route : uint8_t { kDirect, kPlainProxy, kTunnel };

  /// What lasts for one call of DoAction.
  struct Run {
    HttpAction action = HttpAction::kInterrupt;
    bool active = false;
    bool asynchronous = false;
    /// Unlike the transport's request, this is not cleared by the next send.
    bool interrupted = false;
    /// The answer calls for another request.
    bool again = false;
  };

  /// What lasts for one request and its answer.
  struct Exchange {
    bool connectionWasKept = false;
    bool busySending = false;
    bool bodyHeldBack = false;
    /// The server has answered other than 2xx, or has ended the HTTP/2 stream, before it had the whole body.
    bool uploadRefused = false;
    int64_t sentBeforePart = 0;
    int64_t sentAtLastPoll = 0;

    bool awaitingResponse = false;
    /// The final head of an HTTP/2 answer has ended, so what fields follow are a trailer.
    bool finalHeadTaken = false;
    bool outputChosen = false;
    /// The Set-Cookie values of the answer, which are stored only once its head is taken.
    PackedStringList cookiesToStore;
    ByteBuffer20 cookieHost;
    bool cookiesOverHttps = false;
    /// The values of the request's Upgrade fields, each followed by ",". Only a request with one may have a 101 for
    /// an answer, which switches to protocols that they name (RFC 9110, 7.8).
    ByteBuffer upgradesAsked;
    /// The answer names more than one place to go to.
    bool locationsDisagree = false;
    uint32_t locationFields = 0;
    /// The first failure. The component's own error is cleared by many calls into the transport.
    Status failure;
    ByteBuffer failureText;
  };

  /// The login rounds with the server and the proxy for the requests to one URL.
  struct LoginRounds {
    /// A redirect has led here, and NTLM and Negotiate must not log in.
    bool loginBarred = false;
    int32_t serverAttempts = 0;
    int32_t proxyAttempts = 0;
    ByteBuffer20 serverChallenge;
    ByteBuffer20 proxyChallenge;
    bool hasKerberosToken = false;
    /// The server took a request whose body was held back, so no login is to come.
    bool bodyIsDue = false;
  };

  /// The Digest state for the server or the proxy.
  struct DigestLogin {
    DigestAuth record;
    /// The method for which a value has been built and not yet sent.
    ByteBuffer20 readyFor;
  };

  // http.cpp
  Status DoActionAt(std::string_view url, HttpAction action);
  Status CheckIdle();
  Status CheckInterrupt();
  Status RunAction();
  Status EndAction(Status outcome);
  void ResetRequestState();
  void ResetTransferState();
  Status CheckHTTPVersion();
  void LogUrl(int32_t level, std::string_view before, std::string_view after = {});

  // http_url.cpp
  Status UseUpRedirect(std::string_view location);
  Status TurnTo(ResolvedUrl& target, bool isRedirect);
  Status ResolveTarget(std::string_view text, bool isRedirect, ResolvedUrl& out) const;
  Status TakeCredentials(ResolvedUrl& target, bool isRedirect);
  void ClearURL();
  void UseIPv6ForLiteral(bool use);

  // http_connect.cpp
  Status ConnectForRequest();
  bool IsProxyBypassedForUrl() const;
  Route ChooseRoute() const;
  Status CheckTarget();
  Status PrepareTransport(Route chosen);
  Status SetUpTunnel();
  Status SetTargetHost(std::string_view host);
  Status SetTargetPort(int32_t port);
  Status LogRequestSummary();
  void DropConnection();
  void CloseUnlessKept();

  // http_request.cpp
  Status SendRequest(std::string_view verb);
  Status SendWithoutWaiting();
  Status SendOnConnection();
  Status SendHttp1Request();
  Status SendRequestHead();
  Status SettleSendFailure(Status failure);
  Status WaitForResponse();
  void NotifyConnected(Status outcome) override;

  // http_request_head.cpp
  bool UsesMethodOverride() const;
  Status BuildRequestLine(ByteBufferBase& out) const;
  Status BuildRequestHeaders(ByteBufferBase& out);
  Status AppendCookieHeader(ByteBufferBase& out);
  Status AppendOtherHeaders(ByteBufferBase& out);
  /// The header fields of the caller's, but for its credentials once a redirect has left their server. Appends the
  /// value of each Upgrade field, and a ",", to `upgradesAsked` when it is given.
  Status AppendCallersFields(std::string_view lines, ByteBufferBase& out,
                             ByteBufferBase* upgradesAsked = nullptr) const;
  Status AppendBodyHeaders(ByteBufferBase& out) const;

  // http_upload.cpp
  static bool HasRequestBody(HttpAction action);
  Status PrepareRequestBody();
  Status SendRequestBody();
  Status SendBodyParts();
  Status SendBodyPart(const RequestBody::Part& part);
  Status OnBodyProgress(int64_t count);
  /// Fails once the answer has made the rest of the body pointless.
  Status CheckUploadWanted();
  void RaiseUploadTransfer(int64_t count, ByteView text);
  Status OnSendProgress(int64_t bytesSent) override { return OnBodyProgress(exchange.sentBeforePart + bytesSent); }
  Status OnBeforeSend(ByteView bytes) override { return SendChunkHeader(bytes.size()); }
  Status OnAfterSend(ByteView /*bytes*/) override { return SendChunkTrailer(); }
  Status SendChunkHeader(size_t length);
  Status SendChunkTrailer();

  // http_response.cpp
  Status DataIn(ByteView bytes, bool lineEnded) override;
  Status ReadResponse(ByteView& bytes);
  void NotifyDisconnected(Status reason) override;
  Status OnStatusLine() override;
  Status OnHeaderLine(std::string_view line, std::string_view name, std::string_view value) override;
  Status OnHeadEnd() override;
  Status OnBody(ByteView bytes) override { return ReceiveBody(bytes); }
  /// Acts on a field that AddField has taken.
  Status ParseResponseHeaders(std::string_view name, std::string_view value);
  Status ParseSetCookie(std::string_view value);
  /// A Set-Cookie value of the answer, as the server that sent it set it.
  Cookie ReceivedCookie(std::string_view value) const;
  Status TakeLocation(std::string_view value);
  bool ContinuesLocation(std::string_view name) const;
  Status StoreCookies();
  Status ReceiveBody(ByteView bytes);
  Status DeliverBody(ByteView bytes);
  Status ChooseOutput();
  Status OpenOutput();
  Status StoreBody(ByteView bytes);
  Status KeepInMemory(ByteView bytes);
  /// -1 without a Content-Length.
  int32_t PercentOfBody(int64_t count) const;
  Status FinishBody();
  Status JudgeClose(Status reason);
  /// Ends the wait, once for each request. A failure's text is the component's error text.
  void EndOfResponse(Status outcome);
  /// The same for a failure in what was received, which also raises Error.
  void FailResponse(Status failure);
  bool IsRedirectAnswer() const { return IsRedirection() && !Location.IsEmpty(); }
  bool IsAskedForSwitch() const { return StatusCode == kSwitchingProtocols && !exchange.upgradesAsked.IsEmpty(); }
  bool SwitchesToAskedProtocol() const;

  // http_completion.cpp
  Status FinishRequest(Status outcome);
  /// The failure for the status of `answer`, by default the component's own.
  Status SetStatusError(Status code = kHttpProtocolError, const ResponseHead* answer = nullptr);
  Status TryAgain(HttpAction action);
  bool CanSend(HttpAction action) const { return !HasRequestBody(action) || !body.HasReadStream(); }
  Status AnswerServerChallenge();
  bool RefusedToLogInAgain() const;
  Status AnswerProxyChallenge();
  /// These take the answer apart from the component's own head, which the WinINet path leaves empty.
  Status FollowRedirect(const ResponseHead& answer);
  bool MayFollowRedirect(const ResponseHead& answer) const;
  HttpAction ActionAfterRedirect(const ResponseHead& answer) const;

  // http_authorization.cpp
  static std::string_view AuthSchemeName(HttpAuthScheme scheme);
  static bool AuthenticatesConnection(HttpAuthScheme scheme);
  static bool NeedsChallenge(HttpAuthScheme scheme);
  bool HasCallersAuthorization() const;
  bool RedirectBarsLogin(const ResolvedUrl& target) const;
  bool LogsInConnection() const;
  bool HoldsBodyBack() const;
  Status BuildAuthorization(bool log);
  Status BuildProxyAuthorization(bool log);
  Status BuildServerToken(bool log);
  Status BuildKerberosToken(std::string_view service);
  Status BuildProxyToken();
  Status BuildDigest(DigestLogin& login);
  Status RenewDigests();
  Status ReadServerChallenge(std::string_view value);
  Status ReadProxyChallenge(std::string_view value);
  void LogAuthorization(std::string_view value);

  // What the Kerberos client borrows.
  int32_t KerberosTimeout() const override { return GetTimeout(); }
  bool IsKerberosTimeoutInMilliseconds() const override { return IsTimeoutInMilliseconds(); }
  int32_t KerberosCodePage() const override { return GetCodePage(); }
  void LogKerberos(int32_t level, TextPieces message, std::string_view type) override {
    LogAtLevel(level, message, type);
  }

  // http_system_proxy.cpp
  Status SettleProxyForUrl();
  Status TakeProxyFromRegistry();
  bool DiscoverProxyForUrl();
  bool TakeProxyFromScriptList(std::string_view url, std::string_view list);

  // http_http2.cpp
  std::string_view ProtocolsToOffer() const;
  bool SpeaksHttp2() const;
  Status SettleProtocol();
  Status SendHttp2Request();
  Status BuildHttp2HeaderList(HpackEntryList& list);
  Status UploadHttp2Data(const RequestBody::Part& part, bool isFinal);
  Status SendHttp2Data(ByteView bytes, bool isFinal);
  void CloseHttp2Stream();
  Status SendHttp2Bytes(ByteView bytes) override;
  Status SendHttp2BytesNow(ByteView bytes, size_t& sent) override;
  uint32_t Http2TickCount() const override { return GetTickCount(); }
  void LogHttp2(int32_t level, TextPieces message, std::string_view type) override { LogAtLevel(level, message, type); }
  void OnHttp2RequestField(HpackField field) override { LogField(field, ": ", "RequestHeaders"); }
  Status OnHttp2Progress(int64_t count) override;
  void LogField(HpackField field, std::string_view separator, std::string_view type);

  // http_http2_response.cpp
  Status ReadHttp2Frames(ByteView bytes);
  Status OnHttp2Header(HpackField field) override;
  Status OnHttp2HeadEnd() override;
  Status OnHttp2Data(ByteView bytes) override { return exchange.awaitingResponse ? ReceiveBody(bytes) : kOk; }
  Status OnHttp2StreamEnd() override;
  void OnHttp2StreamReset(Status reason) override;
  Status CheckHttp2Answer(bool streamEnded);
  Status FinishHttp2Answer(bool streamEnded);

  // http_wininet.cpp
  class WinInetAction;
  Status RunWinInetAction(std::string_view verb);

  Run run;
  Exchange exchange;
  LoginRounds logins;
  DigestLogin serverDigest;
  DigestLogin proxyDigest;
  ByteBuffer20 currentMethod;
  /// Received bytes are being handed on, which in asynchronous use happens outside any action.
  bool delivering = false;

  int32_t redirectsLeft = 0;
  /// What the URL's user part put into `User` and `Password`. While they still hold it, it goes to no other server.
  ByteBuffer urlUser;
  SecureByteBuffer urlPassword;
  /// A redirect has left the server for which the caller's Authorization and Cookie values were meant.
  bool credentialsWithheld = false;
  bool useSystemProxy = false;
  /// Only while its worker runs.
  WinInetTransfer* winInetTransfer = nullptr;
  /// That of the present or last connection.
  Route route = Route::kDirect;
  /// `UseIPv6` is on only because the host is an IPv6 address.
  bool ipv6ForLiteral = false;

  RequestBody body{*this, *this};
  ResponseReader reader{*this, *this, *this};
  Http2Connection http2{*this, *this, *this};
  ContentDecoder decoder{*this};
  FileHandle outputFile;
  FileOrStream output;
};

}  // namespace tamble
