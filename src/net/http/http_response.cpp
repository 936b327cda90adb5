// Taking in an answer: its events, its body and its end.

#include "net/http/http.h"
#include "net/kept_error.h"
#include "net/winsock_errors.h"

namespace tamble {

Status HTTP::DataIn(ByteView bytes, bool /*lineEnded*/) {
  if (SpeaksHttp2()) return ReadHttp2Frames(bytes);
  while (exchange.awaitingResponse && !bytes.empty()) TRY(ReadResponse(bytes));
  if (bytes.empty()) return kOk;
  if (StatusCode == kSwitchingProtocols) return Quillpost::DataIn(bytes, false);
  DropConnection();  // Bytes that answer no request must not be taken for the next answer.
  return kOk;
}

Status HTTP::ReadResponse(ByteView& bytes) {
  ByteView piece = bytes.first(std::min<size_t>(bytes.size(), MaxLineLength));
  const size_t offered = piece.size();
  delivering = true;
  Status status = reader.Read(piece);
  bytes = bytes.subspan(offered - piece.size());
  if (status.Ok() && reader.IsComplete()) status = FinishBody();
  if (status.Failed()) FailResponse(status);
  if (reader.IsComplete()) EndOfResponse(status);
  delivering = false;
  return status;
}

void HTTP::NotifyDisconnected(Status reason) {
  if (exchange.awaitingResponse) {
    const KeptError kept(*this);
    const bool wasDelivering = std::exchange(delivering, true);
    const Status outcome = JudgeClose(reason);
    EndOfResponse(outcome);
    // Without a caller who waits, only this event can tell of a cut answer.
    if (outcome.Failed() && run.asynchronous) RaiseError(outcome, exchange.failureText.Text());
    delivering = wasDelivering;
  }
  Quillpost::NotifyDisconnected(reason);
}

Status HTTP::JudgeClose(Status reason) {
  TRY(CheckInterrupt());
  if (IsRedirectAnswer()) return kOk;
  // A failure of TLS, unlike one of the socket, comes with a text that says more than ours could.
  if (reason.Failed() && !IsSocketLevelCode(reason) && !ErrorText().empty()) return reason;
  TRY(SpeaksHttp2() ? CheckHttp2Answer(false) : reader.CheckEndOfInput());
  // A body that only the close ends is whole only after an orderly one (RFC 9112, 8).
  if (reason.Failed()) return SetIncompleteResponseError(*this);
  return FinishBody();
}

void HTTP::EndOfResponse(Status outcome) {
  if (!std::exchange(exchange.awaitingResponse, false)) return;
  const KeptError kept(*this);
  output.Close();
  decoder.Reset();
  if (outcome.Failed()) {
    exchange.failure = outcome;
    exchange.failureText.AssignString(ErrorText()).Ignore();
  }
  if (outcome.Failed() && outcome != kHttp2StreamReset) {
    DropConnection();
  } else if (!exchange.busySending || exchange.uploadRefused) {
    CloseUnlessKept();
  }
  if (!IsRedirectAnswer()) Raise(&HttpEventSink::OnEndTransfer, TransferDirection::kResponse);
}

void HTTP::FailResponse(Status failure) {
  EndOfResponse(failure);
  if (failure != kWaitFailed) RaiseError(failure, exchange.failureText.Text());
}

Status HTTP::OnStatusLine() {
  SingleLineMode = false;
  LogAtLevel(kSteps, {"Response Received"});
  LogAtLevel(kSteps, {"Status Line: ", StatusLine});
  RaiseStatus();
  TRY(CheckInterrupt());
  // What follows an unasked-for switch is in no protocol that we speak, so it is neither waited for nor read.
  return StatusCode != kSwitchingProtocols || IsAskedForSwitch() ? kOk : SetStatusError();
}

Status HTTP::OnHeaderLine(std::string_view line, std::string_view name, std::string_view value) {
  LogHeaders(kData, line, "ResponseHeaders");
  return ParseResponseHeaders(name, value);
}

Status HTTP::ParseResponseHeaders(std::string_view name, std::string_view value) {
  if (FollowRedirects != RedirectPolicy::kNever && EqualsIgnoreCase(name, "Location")) TRY(TakeLocation(value));
  if (FollowRedirects != RedirectPolicy::kNever && ContinuesLocation(name)) {
    // A folded line is part of the value, with a blank for the fold (RFC 9112, 5.2). It makes the last field differ
    // from the earlier ones, which were equal to it without the fold.
    if (exchange.locationFields > 1) exchange.locationsDisagree = true;
    TRY(Location.AssignString(TrimmedBack(ResponseHeaders.ValueAt(ResponseHeaders.Count() - 1), " \t")));
  }
  TRY(Raise(&HttpEventSink::OnHeader, name, value));
  if (name == ":status") {  // The status line of HTTP/2.
    TRY(SetStatus(HTTPVersion.Text(), value));
    RaiseStatus();
  }
  if (EqualsIgnoreCase(name, "WWW-Authenticate")) TRY(ReadServerChallenge(value));
  if (EqualsIgnoreCase(name, "Proxy-Authenticate")) TRY(ReadProxyChallenge(value));
  if (EqualsIgnoreCase(name, "Set-Cookie")) TRY(ParseSetCookie(value));
  return CheckInterrupt();
}

bool HTTP::ContinuesLocation(std::string_view name) const {
  const size_t count = ResponseHeaders.Count();
  return name.empty() && count > 0 && EqualsIgnoreCase(ResponseHeaders.NameAt(count - 1), "Location");
}

/// Location names one place (RFC 9110, 10.2.2); of two that differ, another reader may follow the one that we do not.
Status HTTP::TakeLocation(std::string_view value) {
  value = TrimmedBack(value, " \t");
  ++exchange.locationFields;
  if (!Location.IsEmpty() && !Location.Equals(value)) exchange.locationsDisagree = true;
  return Location.AssignString(value);
}

Status HTTP::ParseSetCookie(std::string_view value) {
  if (exchange.cookiesToStore.IsEmpty()) {  // Before any handler runs.
    TRY(exchange.cookieHost.AssignBuffer(URLServer));
    exchange.cookiesOverHttps = IsHttps();
  }
  TRY(exchange.cookiesToStore.AppendString(value));
  Raise(&HttpEventSink::OnSetCookie, ReceivedCookie(value));
  return kOk;
}

Cookie HTTP::ReceivedCookie(std::string_view value) const {
  Cookie cookie = ParseCookie(value);
  cookie.host = exchange.cookieHost.Text();
  cookie.fromHttps = exchange.cookiesOverHttps;
  return cookie;
}

/// An answer that is refused before its body leaves the list as it was.
Status HTTP::StoreCookies() {
  const PackedStringList values = std::move(exchange.cookiesToStore);
  if (values.IsEmpty()) return kOk;
  Vector<Cookie> cookies;
  TRY(cookies.Reserve(values.Count()));
  for (const std::string_view value : values) TRY(cookies.Append(ReceivedCookie(value)));
  return Cookies.AddAll(cookies);
}

Status HTTP::OnHeadEnd() {
  if (IsAskedForSwitch() && !SwitchesToAskedProtocol()) return SetStatusError();
  const bool readsBody = HasBody(currentMethod.Text()) && !IsRedirectAnswer();
  if (readsBody) TRY(decoder.Start(*this, AllowHTTPCompression));  // Before the cookies of an answer that it refuses.
  TRY(StoreCookies());
  exchange.uploadRefused = exchange.busySending && !IsSuccess();
  if (StatusCode == kSwitchingProtocols) SetAcceptData(false);
  if (!readsBody) return kOk;
  Raise(&HttpEventSink::OnStartTransfer, TransferDirection::kResponse);
  return CheckInterrupt();
}

Status HTTP::ReceiveBody(ByteView bytes) {
  if (IsRedirectAnswer()) {
    if (!isChunked) DropConnection();
    return kOk;
  }
  BytesTransferred += static_cast<int64_t>(bytes.size());
  return decoder.Decode(bytes, [this](ByteView decoded) { return DeliverBody(decoded); });
}

Status HTTP::DeliverBody(ByteView bytes) {
  LogAtLevel(kData, {bytes}, "ResponseBody");
  TRY(ChooseOutput());
  TRY(StoreBody(bytes));
  if (!IsChallenge()) {
    RaiseTransfer(TransferDirection::kResponse, BytesTransferred, PercentOfBody(BytesTransferred), bytes);
  }
  return CheckInterrupt();
}

int32_t HTTP::PercentOfBody(int64_t count) const {
  return contentLength > 0 ? static_cast<int32_t>(std::min<int64_t>(count * 100 / contentLength, 100)) : -1;
}

Status HTTP::ChooseOutput() {
  // The answer to a request without its body is not the one that the caller asked for.
  if (std::exchange(exchange.outputChosen, true) || !IsSuccess() || exchange.bodyHeldBack) return kOk;
  return OpenOutput();
}

Status HTTP::OpenOutput() {
  if (LocalFile.IsEmpty()) {
    output.SetStream(DownloadStream, CloseStreamAfterTransfer);
    return kOk;
  }
  const auto attributes = static_cast<uint32_t>(CreateLocalFileAttributes);
  if ((Append ? outputFile.OpenAppend(LocalFile) : outputFile.Create(LocalFile, attributes)).Failed()) {
    return SetError(kHttpCannotOpenFile, "Can't open local file for writing.");
  }
  output.SetFile(&outputFile);
  return kOk;
}

Status HTTP::StoreBody(ByteView bytes) {
  if (!output.IsOpen()) return KeepInMemory(bytes);
  const Status status = output.WriteAll(bytes);
  return status.Ok() ? kOk : SetError(status, "Error writing to LocalFile.");
}

Status HTTP::KeepInMemory(ByteView bytes) {
  if (MaxTransferredData > 0) {
    const int64_t room = MaxTransferredData - static_cast<int64_t>(TransferredData.Length());
    bytes = bytes.first(static_cast<size_t>(std::clamp<int64_t>(room, 0, static_cast<int64_t>(bytes.size()))));
  }
  const Status status = TransferredData.Append(bytes);
  return status.Ok() ? kOk : SetError(status, "Error appending to TransferredData.");
}

Status HTTP::FinishBody() {
  TRY(decoder.Finish());
  // An empty body, too, replaces what `LocalFile` held.
  return HasBody(currentMethod.Text()) ? ChooseOutput() : kOk;
}

}  // namespace tamble
