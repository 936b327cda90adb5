// Choosing HTTP/2 for a connection, and sending a request over it.

#include "framework/tokenizer.h"
#include "net/header_lines.h"
#include "net/http/http.h"
#include "net/kept_error.h"

namespace tamble {
namespace {

bool NamesHttp2(std::string_view protocols) {
  for (SplitText next{.after = protocols}; !next.after.empty();) {
    next = SplitAtChar(next.after, ',');
    if (EqualsIgnoreCase(Trimmed(next.before), "h2")) return true;
  }
  return false;
}

/// Folded lines become one, and "Host" gives way to ":authority".
Status AppendHeaderLines(std::string_view lines, HpackEntryList& list) {
  while (!lines.empty()) {
    Tokenizer folds(TakeHeaderField(lines), "\r\n");
    const SplitText field = SplitHeaderLine(folds.Next().value_or(""));
    if (field.before.empty() || field.before == "Host") continue;
    TRY(AppendField({field.before, Trimmed(field.after)}, list));
    SecureByteBuffer& value = list.Last()->value;
    while (const auto fold = folds.Next()) TRY(value.AppendAll({value.IsEmpty() ? "" : " ", Trimmed(*fold)}));
  }
  return kOk;
}

}  // namespace

// A server may break off a handshake in which it finds no protocol of its own (RFC 7301, 3.2).
std::string_view HTTP::ProtocolsToOffer() const {
  if (!HTTPVersion.Equals("2.0")) return {};
  return AllowHTTPFallback ? "h2,http/1.1" : "h2";
}

bool HTTP::SpeaksHttp2() const { return NegotiatedHTTPVersion.Equals("2.0") && NamesHttp2(negotiatedProtocol.Text()); }

Status HTTP::SettleProtocol() {
  if (!NegotiatedHTTPVersion.Equals("2.0")) return kOk;
  if (!negotiatedProtocol.IsEmpty()) LogAtLevel(kSteps, {"Received ALPN: ", negotiatedProtocol});
  if (SpeaksHttp2()) return kOk;
  if (!AllowHTTPFallback) {
    return SetError(kHttp2Unavailable, "Server does not support HTTP/2 and AllowHTTPFallback is False.");
  }
  if (!IsHttps()) return SetError(kHttp2Unavailable, "Plaintext URLs are not supported over HTTP/2.");
  RaiseSslStatus("Server does not support ALPN protocol h2. Falling back to HTTP/1.1");
  return NegotiatedHTTPVersion.AssignString("1.1");
}

Status HTTP::SendHttp2Request() {
  SingleLineMode = false;
  exchange.awaitingResponse = true;
  if (!http2.IsPrefaceSent()) TRY(http2.SendPreface());
  HpackEntryList fields;
  TRY(BuildHttp2HeaderList(fields));
  TRY(http2.OpenStream(fields, !HasRequestBody(run.action)));
  TRY(SendRequestBody());
  // A body that is empty, held back or of unknown length has had no last part to end the stream.
  return http2.IsRequestOpen() ? UploadHttp2Data({.bytes = {}, .source = "PostData"}, true) : kOk;
}

Status HTTP::BuildHttp2HeaderList(HpackEntryList& list) {
  ByteBuffer target, authority;
  TRY(AbsoluteURI ? AppendAbsoluteUrl(target) : target.AssignBuffer(URLPath));
  TRY(AppendHost(authority));
  if (URLPort != kHttpPort) TRY(authority.AppendAll({':', URLPort}));  // Deliberately 443 too.
  TRY(AppendField({":method", currentMethod.Text()}, list));
  TRY(AppendField({":scheme", URLScheme.Text()}, list));
  TRY(AppendField({":path", target.Text()}, list));
  TRY(AppendField({":authority", authority.Text()}, list));

  SecureByteBuffer lines;
  TRY(BuildRequestHeaders(lines));
  TRY(AppendHeaderLines(lines.Text(), list));
  if (!recordRequest) return kOk;
  SentHeaders.Clear();
  for (const HpackEntry& entry : list) TRY(SentHeaders.AppendAll({entry.name, ": ", entry.value, "\r\n"}));
  return kOk;
}

Status HTTP::UploadHttp2Data(const RequestBody::Part& part, bool isFinal) {
  const Status status = SendHttp2Data(part.bytes, isFinal);
  if (status.Ok() || status == kWaitFailed) return status;
  return SetError(kHttpProtocolError, {"Cannot upload ", part.source, ": ", ErrorText()});
}

Status HTTP::SendHttp2Data(ByteView bytes, bool isFinal) {
  for (;;) {
    TRY(CheckUploadWanted());
    if (!IsConnected()) return CheckSocketCall(kNotConnected);
    if (!bytes.empty() && http2.IsBlocked()) {
      if (!DoEvents()) return kWaitFailed;
      continue;
    }
    TRY(http2.SendData(bytes, isFinal, SendSize()));
    if (bytes.empty()) return kOk;
  }
}

// An early answer stops the upload only between frames, because the connection may be needed for the rest of it.
Status HTTP::OnHttp2Progress(int64_t count) { return OnBodyProgress(count) == kWaitFailed ? kWaitFailed : kOk; }

void HTTP::CloseHttp2Stream() {
  if (!IsConnected()) return;
  const KeptError kept(*this);
  http2.CloseStream().Ignore();
}

// A broken connection reports itself.
bool HTTP::ProcessEvents(int32_t waitMillis) {
  if (!interruptRequested && IsConnected()) http2.CheckKeepAlive().Ignore();
  if (!interruptRequested && IsConnected()) http2.SendWaitingFrames().Ignore();
  return HttpBase::ProcessEvents(waitMillis);
}

Status HTTP::SendHttp2Bytes(ByteView bytes) {
  // What the last frames before a close call for has no taker, and must not spoil the answer that they bring.
  if (IsClosing()) return kOk;
  TRY(CheckInterrupt());
  return SendBuffer(bytes, false, false);
}

Status HTTP::SendHttp2BytesNow(ByteView bytes, size_t& sent) {
  sent = 0;
  if (IsClosing()) {
    sent = bytes.size();
    return kOk;
  }
  while (sent < bytes.size()) {
    const Status status = SendThroughSchannel(bytes.subspan(sent));
    if (status.Failed() && status != kWouldBlock) return status;
    CountSentBytes();
    sent += GetBytesSent();
    if (status == kWouldBlock || GetBytesSent() == 0) return kOk;
  }
  return kOk;
}

void HTTP::LogField(HpackField field, std::string_view separator, std::string_view type) {
  SecureByteBuffer line;
  if (Logs(kData) && line.AssignAll({field.name, separator, field.value}).Ok()) LogHeaders(kData, line.Text(), type);
}

}  // namespace tamble
