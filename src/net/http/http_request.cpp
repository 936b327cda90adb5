// One request from connecting to the end of its answer.

#include "framework/tokenizer.h"
#include "net/http/http.h"
#include "net/kept_error.h"
#include "net/winsock_errors.h"

namespace tamble {
namespace {

constexpr int32_t kAsynchronousSendMillis = 10'000;

}  // namespace

Status HTTP::SendRequest(std::string_view verb) {
  TRY(CheckHTTPVersion());
  TRY(NegotiatedHTTPVersion.AssignBuffer(HTTPVersion));
  TRY(currentMethod.AssignString(verb));
  TRY(RenewDigests());
  if (const Status status = ConnectForRequest(); status.Failed()) {
    if (ErrorText().empty() && IsSocketLevelCode(status)) SetWinsockErrorText(status);
    return status;
  }
  if (run.asynchronous) return IsConnected() ? SendWithoutWaiting() : kOk;
  TRY(SendOnConnection());
  const Status outcome = WaitForResponse();
  CloseHttp2Stream();
  return outcome == kHttp2StreamReset ? outcome : FinishRequest(outcome);
}

void HTTP::NotifyConnected(Status outcome) {
  if (outcome.Failed() || !run.asynchronous || run.active) return Quillpost::NotifyConnected(outcome);
  run.active = true;
  Quillpost::NotifyConnected(outcome);
  if (const Status status = EndAction(SendWithoutWaiting()); status.Failed()) RaiseError(status, ErrorText());
}

Status HTTP::SendWithoutWaiting() {
  const int32_t timeout = GetTimeout();
  SetTimeout(IsTimeoutInMilliseconds() ? kAsynchronousSendMillis : kAsynchronousSendMillis / 1000);
  StartDeadline();
  const Status status = SendOnConnection();
  SetTimeout(timeout);
  return status;
}

Status HTTP::SendOnConnection() {
  if (Logs(kData)) LogAtLevel(kData, {"Remote Host IP: ", GetTargetAddressText()});
  Status status = SettleProtocol();
  if (status.Ok()) status = PrepareRequestBody();
  if (status.Ok()) status = SpeaksHttp2() ? SendHttp2Request() : SendHttp1Request();
  body.Close();
  if (status.Failed()) TRY(SettleSendFailure(status));
  if (!exchange.awaitingResponse) CloseUnlessKept();
  LogAtLevel(kSteps, {"Request Sent"});
  return kOk;
}

Status HTTP::SendHttp1Request() {
  reader.Start(currentMethod.Text());
  exchange.awaitingResponse = true;
  TRY(SendRequestHead());
  return SendRequestBody();
}

/// The Upgrade field of a 101 names each protocol that the connection turns to (RFC 9110, 7.8).
bool HTTP::SwitchesToAskedProtocol() const {
  constexpr std::string_view kSeparators = ", \t\r\n";
  bool namesAny = false;
  for (Tokenizer named(ResponseHeaders.ValueOf("Upgrade"), kSeparators); const auto protocol = named.Next();) {
    bool asked = false;
    for (Tokenizer offered(exchange.upgradesAsked.Text(), kSeparators); const auto one = offered.Next();) {
      asked = asked || EqualsIgnoreCase(*one, *protocol);
    }
    if (!asked) return false;
    namesAny = true;
  }
  return namesAny;
}

Status HTTP::SendRequestHead() {
  LogAtLevel(kData, {"Sending Headers"});
  SecureByteBuffer head;
  TRY(BuildRequestLine(head));
  TRY(BuildRequestHeaders(head));
  TRY(head.AppendString("\r\n"));
  if (recordRequest) TRY(SentHeaders.AssignBuffer(head));
  if (DebugTrace) RaiseUploadTransfer(static_cast<int64_t>(head.Length()), head);
  TRY(CheckInterrupt());
  TRY(SendBuffer(head, false, false));
  LogHeaders(kData, head.Text(), "RequestHeaders");
  return kOk;
}

/// Succeeds when the server's answer tells better than the failure why the request could not be sent.
Status HTTP::SettleSendFailure(Status failure) {
  if (IsSocketLevelCode(failure)) {
    SetWinsockErrorText(failure);
    const KeptError kept(*this);
    // A server that refuses a body may answer and hang up without reading on.
    exchange.busySending = true;
    if (HasSocket()) Receive(ReceiveMode::kToEnd).Ignore();
    exchange.busySending = false;
  }
  if (exchange.uploadRefused || exchange.failure.Failed()) return kOk;
  EndOfResponse(failure);
  DropConnection();
  return failure;
}

Status HTTP::WaitForResponse() {
  while (exchange.awaitingResponse) {
    if (run.interrupted) {
      EndOfResponse(CheckInterrupt());
    } else if (!HasSocket()) {
      EndOfResponse(JudgeClose(kConnectionAborted));
    } else if (!DoEvents()) {
      EndOfResponse(kWaitFailed);
    }
  }
  return exchange.failure.Ok() ? kOk : SetError(exchange.failure, exchange.failureText.Text());
}

}  // namespace tamble
