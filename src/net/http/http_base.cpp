#include "net/http/http_base.h"

#include "net/log_masking.h"

namespace tamble {

void HttpBase::LogAtLevel(int32_t level, TextPieces message, std::string_view type) {
  if (!Logs(level)) return;
  ByteBuffer text;
  if (text.AppendAll(message).Ok()) Raise(&HttpEventSink::OnLog, level, text.Text(), type);
}

void HttpBase::LogHeaders(int32_t level, std::string_view lines, std::string_view type) {
  ByteBuffer masked;
  if (Logs(level) && AppendMaskedHeaders(lines, masked).Ok()) LogAtLevel(level, {masked}, type);
}

void HttpBase::RaiseTransfer(TransferDirection direction, int64_t count, int32_t percent, ByteView bytes) {
  if (eventSink == nullptr) return;
  ByteBuffer terminated;
  if (terminated.Assign(bytes).Ok()) Raise(&HttpEventSink::OnTransfer, direction, count, percent, terminated.Text());
}

void HttpBase::RaiseConnected(Status outcome, std::string_view description) {
  Raise(&HttpEventSink::OnConnected, outcome, description);
}

void HttpBase::RaiseDisconnected(Status reason, std::string_view description) {
  Raise(&HttpEventSink::OnDisconnected, reason, description);
}

void HttpBase::RaiseError(Status code, std::string_view text) {
  ByteBuffer copy;  // The text is often the component's own, which whatever the handler calls may change.
  copy.AssignString(text).Ignore();
  Raise(&HttpEventSink::OnError, code, copy.Text());
}

void HttpBase::RaiseConnectionStatus(std::string_view event, Status code, std::string_view description) {
  Raise(&HttpEventSink::OnConnectionStatus, event, code, description);
}

void HttpBase::RaiseSslStatus(std::string_view text) { Raise(&HttpEventSink::OnSSLStatus, text); }

void HttpBase::RaiseServerCertificate(ByteView encoded, std::string_view subject, std::string_view issuer,
                                      std::string_view status, bool& accept) {
  Raise(&HttpEventSink::OnServerCertificate, encoded, subject, issuer, status, accept);
}

Status HttpBase::SendPlain(ByteView bytes) {
  SecureByteBuffer masked;
  if (Logs(kSummary) && AppendForLog(bytes, masked).Ok()) LogFirewallBytes(masked, "FirewallRequest").Ignore();
  return Quillpost::SendPlain(bytes);
}

Status HttpBase::LogFirewallBytes(ByteView bytes, std::string_view type) {
  if (!Logs(kSummary)) return kOk;
  ByteBuffer printable;
  TRY(AppendPrintable(bytes, printable));
  LogAtLevel(kSummary, {printable}, type);
  return kOk;
}

}  // namespace tamble
