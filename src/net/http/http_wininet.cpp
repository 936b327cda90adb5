// Running a request through the Windows internet functions, which then see to logins and proxies. Redirects are the
// component's, as on its own path.

#include "framework/tokenizer.h"
#include "net/http/http.h"
#include "net/http/wininet_texts.h"
#include "net/http/wininet_transfer.h"
#include "net/kept_error.h"
#include "net/resolver.h"

namespace tamble {

/// One such action, as the owner's thread sees it.
class HTTP::WinInetAction final : private WinInetTransfer::Listener {
 public:
  explicit WinInetAction(HTTP& http) : http(http) {}
  Status Run(std::string_view verb);

 private:
  Status DescribeRequest(std::string_view verb);
  Status DescribeHeaders();
  Status DescribeProxy();
  Status ReadRequestBody();
  Status Transfer();
  Status WaitForWorker(WinInetTransfer& transfer);
  Status Finish();

  Status OnStatusText(std::string_view text) override;
  Status OnRequestSent() override;
  Status OnHead(std::string_view lines, int64_t& contentLength) override;
  Status OnHeaderLine(std::string_view line);
  Status CheckFraming() const;
  Status OnBody(ByteView bytes) override;
  Status ChooseOutput();
  bool IsSuccess() const { return head.StatusLine.IsEmpty() || head.IsSuccess(); }

  HTTP& http;
  WinInetRequest request;
  /// Only for its status: the component's `StatusCode` deliberately stays 0 on this path.
  ResponseHead head;
  int64_t received = 0;
};

Status HTTP::RunWinInetAction(std::string_view verb) {
  if (!IsPlainHttp() && !IsHttps()) return SetError(kHttpInvalidScheme, "Specified URLScheme is invalid.");
  if (URLServer.IsEmpty() || HasBlankOrControl(URLServer.Text())) {
    return SetError(kHttpNoServer, "No server specified in URL");
  }
  TRY(CheckPort(URLPort));
  // WinINet resolves the name itself, and would read "127.0.0.010" as octal.
  if (const Status status = CheckNumericHost(URLServer.Text()); status.Failed()) return CheckSocketCall(status);
  const Status outcome = WinInetAction(*this).Run(verb);
  output.Close();
  return outcome;
}

intptr_t HTTP::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message != WinInetTransfer::kWorkerMessage) return Quillpost::OnMessage(message, wParam, lParam);
  if (winInetTransfer == nullptr) return 0;
  RenewDeadline();
  winInetTransfer->RunPendingCall();
  return 0;
}

Status HTTP::WinInetAction::Run(std::string_view verb) {
  TRY(DescribeRequest(verb));
  const Status status = Transfer();
  http.winInetTransfer = nullptr;
  return status.Ok() ? Finish() : status;
}

// The request.

Status HTTP::WinInetAction::DescribeRequest(std::string_view verb) {
  TRY(request.verb.AssignString(verb));
  request.version = http.HTTPVersion.Equals("1.0") ? "HTTP/1.0" : "HTTP/1.1";
  request.URLPort = http.URLPort;
  request.securityFlags = static_cast<uint32_t>(http.sslProvider.SSLSecurityFlags);
  request.readsContentLength = http.ReadContentLength;
  const std::pair<ByteBufferBase*, const ByteBufferBase*> texts[] = {
      {&request.URLScheme, &http.URLScheme}, {&request.URLServer, &http.URLServer},
      {&request.URLPath, &http.URLPath},     {&request.user, &http.User},
      {&request.password, &http.Password},   {&request.userAgent, &http.UserAgent},
      {&request.referer, &http.Referer},     {&request.accept, &http.Accept},
  };
  for (const auto& [copy, original] : texts) TRY(copy->AssignBuffer(*original));
  TRY(DescribeHeaders());
  TRY(DescribeProxy());
  const Status status = ReadRequestBody();
  http.body.Close();
  return status;
}

Status HTTP::WinInetAction::DescribeHeaders() {
  const std::pair<const char*, const ByteBufferBase*> headers[] = {{"Content-Type", &http.ContentType},
                                                                   {"From", &http.From},
                                                                   {"If-Modified-Since", &http.IfModifiedSince},
                                                                   {"Pragma", &http.Pragma}};
  for (const auto& [name, value] : headers) {
    if (!value->IsEmpty()) TRY(request.headers.AppendAll({name, ": ", *value, "\r\n"}));
  }
  const ByteBuffer& others = http.OtherHeaders;
  request.usesCookies = http.UseWinInetCookies && !others.StartsWith("Cookie:") && !others.Contains("\nCookie:");
  return http.AppendCallersFields(others.Text(), request.otherHeaders);
}

// A `ProxyServer` of "*" is the system's proxy, and "*user*password" the same with a login.
Status HTTP::WinInetAction::DescribeProxy() {
  constexpr size_t kLongestLogin = 99;
  const bool isStarred = http.ProxyServer.StartsWith("*");
  request.usesSystemProxy = isStarred || http.useSystemProxy;
  if (!request.usesSystemProxy && !http.ProxyServer.IsEmpty()) {
    TRY(request.namedProxy.AssignAll({http.ProxyServer, ':', http.ProxyPort}));
  }
  const SplitText login = SplitAtChar(isStarred ? http.ProxyServer.Text().substr(1, kLongestLogin) : "", '*');
  TRY(request.proxyUser.AssignString(http.ProxyUser.IsEmpty() ? login.before : http.ProxyUser.Text()));
  return request.proxyPassword.AssignString(http.ProxyPassword.IsEmpty() ? login.after : http.ProxyPassword.Text());
}

Status HTTP::WinInetAction::ReadRequestBody() {
  const bool compresses = std::exchange(http.CompressHTTPRequest, false);  // No header would say so on this path.
  const Status opened = http.body.Open(false);
  http.CompressHTTPRequest = compresses;
  if (opened == kHttpCannotOpenFile) return http.SetError(opened, "Can't open attached file for reading.");
  TRY(opened);
  RequestBody::Part part;
  do {
    TRY(http.body.Next(part));
    TRY(request.body.Append(part.bytes));
  } while (!part.bytes.empty());
  return kOk;
}

// The worker.

Status HTTP::WinInetAction::Transfer() {
  WinInetTransfer transfer(request, *this, http.Window());
  http.winInetTransfer = &transfer;
  if (const Status status = transfer.Start(); status.Failed()) return WinInetErrorText(http, status);
  TRY(WaitForWorker(transfer));
  // WinINet undoes the chunked framing itself, and a failed read is all that it says of a body that is cut short.
  if (transfer.FailedInBody() && http.isChunked) return SetIncompleteChunksError(http);
  return transfer.FailedInSystem() ? WinInetErrorText(http, transfer.Outcome()) : transfer.Outcome();
}

// The worker deliberately gets a second chance after one failed wait cycle.
Status HTTP::WinInetAction::WaitForWorker(WinInetTransfer& transfer) {
  constexpr int kMostFailures = 2;
  // A polling cycle takes no messages, so the time is better spent waiting for the worker's.
  const int32_t cycleMillis = http.UsesWindowsMessages() ? http.SelectWaitMillis : 0;
  for (int failures = 0; !transfer.Serve(http.SelectWaitMillis - cycleMillis);) {
    if (!http.ProcessEvents(cycleMillis) && ++failures == kMostFailures) return kWaitFailed;
    TRY(http.CheckInterrupt());
  }
  return kOk;
}

// The answer.

Status HTTP::WinInetAction::OnStatusText(std::string_view text) {
  const KeptError kept(http);  // Closing is reported after a failure too.
  http.RaiseSslStatus(text);
  return http.CheckInterrupt();
}

Status HTTP::WinInetAction::OnRequestSent() {
  http.RaiseConnected(kOk, "OK");
  http.Raise(&HttpEventSink::OnStartTransfer, TransferDirection::kRequest);
  return http.CheckInterrupt();
}

Status HTTP::WinInetAction::OnHead(std::string_view lines, int64_t& contentLength) {
  http.Raise(&HttpEventSink::OnEndTransfer, TransferDirection::kRequest);
  const SplitText first = SplitAtChar(lines, '\0');
  TRY(TakeStatusLine(first.before, head, http));
  TRY(http.StatusLine.AssignString(first.before));
  for (Tokenizer rest(first.after, {"\0", 1}); const auto line = rest.Next();) TRY(OnHeaderLine(*line));
  TRY(CheckFraming());
  TRY(http.StoreCookies());
  contentLength = http.contentLength;
  http.Raise(&HttpEventSink::OnStartTransfer, TransferDirection::kResponse);
  return http.CheckInterrupt();
}

/// WinINet undoes a Transfer-Encoding of "chunked" alone, and hands on any other with its framing still in the body.
/// It drops a folded line unseen, so a field that names no coding, such as "identity,", may have named chunked.
/// Of Content-Length fields that disagree or cannot be read, it believes one, where we believe none.
Status HTTP::WinInetAction::CheckFraming() const {
  const std::string_view named = Trimmed(http.ResponseHeaders.ValueOf("Transfer-Encoding"));
  const bool isPlainChunked =
      EqualsIgnoreCase(named, "chunked") && http.transferCodings.count == 1 && !http.transferCodings.undecodable;
  if ((http.HasTransferEncoding() || !named.empty()) && !isPlainChunked) return SetUndecodableError(http);
  const bool hasBody = head.HasBody(request.verb.Text());
  return hasBody && !http.HasTransferEncoding() && http.HasInvalidLength() ? SetInvalidLengthError(http) : kOk;
}

Status HTTP::WinInetAction::OnHeaderLine(std::string_view text) {
  ByteBuffer cleaned;
  TRY(cleaned.AssignString(text));
  BlankOutBreaks(cleaned.MutableView());
  const std::string_view line = cleaned.Text();
  const SplitText field = SplitHeaderLine(line);
  TRY(http.TransferredHeaders.AppendAll({line, "\r\n"}));
  TRY(http.AddField(field.before, field.after));
  if (http.FollowRedirects != RedirectPolicy::kNever && EqualsIgnoreCase(field.before, "Location")) {
    TRY(http.TakeLocation(field.after));
  }
  TRY(http.Raise(&HttpEventSink::OnHeader, field.before, field.after));
  if (EqualsIgnoreCase(field.before, "Set-Cookie")) TRY(http.ParseSetCookie(field.after));
  return http.CheckInterrupt();
}

Status HTTP::WinInetAction::ChooseOutput() {
  return std::exchange(http.exchange.outputChosen, true) || !IsSuccess() ? kOk : http.OpenOutput();
}

// Unlike on the other paths, the body deliberately goes to memory as well as to the file or stream.
Status HTTP::WinInetAction::OnBody(ByteView bytes) {
  if (const Status status = http.KeepInMemory(bytes); status.Failed()) http.RaiseError(status, http.ErrorText());
  TRY(ChooseOutput());
  if (const Status status = http.output.IsOpen() ? http.output.WriteAll(bytes) : kOk; status.Failed()) {
    return http.SetError(status, "Error writing to LocalFile");
  }
  received += static_cast<int64_t>(bytes.size());
  http.RaiseTransfer(TransferDirection::kResponse, received, http.PercentOfBody(received), bytes);
  return http.CheckInterrupt();
}

Status HTTP::WinInetAction::Finish() {
  const bool hasBody = head.HasBody(request.verb.Text());
  const bool isCut = hasBody && received < http.contentLength;
  // Then WinINet framed the body otherwise than the head that it shows us.
  const bool isLong = hasBody && http.contentLength >= 0 && received > http.contentLength;
  if (hasBody && !isCut) TRY(ChooseOutput());  // An empty body, too, replaces what `LocalFile` held.
  http.output.Close();
  http.Raise(&HttpEventSink::OnEndTransfer, TransferDirection::kResponse);
  http.RaiseDisconnected(kOk, "OK");
  if (http.MayFollowRedirect(head)) return http.FollowRedirect(head);
  if (!IsSuccess()) return http.SetError(kHttpProtocolError, SplitAtChar(head.StatusLine.Text(), ' ').after);
  if (isLong) return SetInvalidLengthError(http);
  return isCut ? SetIncompleteResponseError(http) : kOk;
}

}  // namespace tamble
