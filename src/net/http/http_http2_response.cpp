// Taking in an answer over HTTP/2. It may be complete before its stream is, and what comes after that is passed over.

#include "net/http/http.h"

namespace tamble {

Status HTTP::ReadHttp2Frames(ByteView bytes) {
  delivering = true;
  const Status status = http2.OnData(bytes);
  if (status.Failed()) {
    if (exchange.awaitingResponse) FailResponse(status);
    DropConnection();
  }
  delivering = false;
  return status;
}

// Only the final head describes the answer, as over HTTP/1.1: the fields of an interim head and of a trailer are kept
// and shown, but name no place, cookie, login or framing (RFC 9110, 6.5.1).
Status HTTP::OnHttp2Header(HpackField field) {
  if (!exchange.awaitingResponse) return kOk;
  TRY(TransferredHeaders.AppendAll({field.name, ": ", field.value, "\r\n"}));
  LogField(field, ":", "ResponseHeaders");
  if (field.name != ":status" && (IsInterim() || exchange.finalHeadTaken)) {
    TRY(ResponseHeaders.Add(field.name, field.value));
    TRY(Raise(&HttpEventSink::OnHeader, field.name, field.value));
    return CheckInterrupt();
  }
  TRY(AddField(field.name, field.value));
  return ParseResponseHeaders(field.name, field.value);
}

Status HTTP::OnHttp2HeadEnd() {
  if (!exchange.awaitingResponse) return kOk;
  if (IsInterim()) {
    ClearResponseHead();
    Location.Clear();
    return kOk;
  }
  exchange.finalHeadTaken = true;
  TRY(OnHeadEnd());
  // Even with a Content-Length of 0 the answer is whole only at the end of its stream, so that data beyond it are seen.
  return HasBody(currentMethod.Text()) ? kOk : FinishHttp2Answer(true);
}

Status HTTP::OnHttp2StreamEnd() {
  LogAtLevel(kSteps, {"Response Received"});
  return exchange.awaitingResponse ? FinishHttp2Answer(true) : kOk;
}

void HTTP::OnHttp2StreamReset(Status reason) {
  // Without an error, it is how a server that has answered declines the rest of the body (RFC 7540, 8.1).
  if (reason.Ok() && exchange.busySending) exchange.uploadRefused = true;
  if (!exchange.awaitingResponse) return;
  if (reason.Ok()) reason = FinishHttp2Answer(false);
  if (reason.Failed()) FailResponse(reason);
}

/// Without the end of its stream, only its announced length can show that a body is whole.
Status HTTP::CheckHttp2Answer(bool streamEnded) {
  if (StatusLine.IsEmpty()) return SetNoResponseError(*this);
  if (IsRedirectAnswer() || !HasBody(currentMethod.Text())) return kOk;
  const bool isWhole = contentLength < 0 ? streamEnded : BytesTransferred >= contentLength;
  return isWhole ? kOk : SetIncompleteResponseError(*this);
}

Status HTTP::FinishHttp2Answer(bool streamEnded) {
  TRY(CheckHttp2Answer(streamEnded));
  TRY(FinishBody());
  EndOfResponse(kOk);
  return kOk;
}

}  // namespace tamble
