// A SchannelProvider's application data, alerts and shutdown.

#include "net/net_status.h"
#include "net/schannel/schannel_provider.h"

namespace tamble {
namespace {

/// The type of a record whose protection is below TLS 1.3 (RFC 5246, 6.2.1), which is what Wine's Schannel speaks.
constexpr uint8_t kAlertRecord = 21;

}  // namespace

Status SchannelProvider::Send(ByteView data, size_t& sent) {
  sent = 0;
  if (data.empty()) return Flush();
  if (phase == Phase::kRenegotiating) return kWouldBlock;
  if (phase != Phase::kEstablished) return kNotConnected;

  TRY(Flush());
  while (sent < data.size()) {
    const ByteView piece =
        data.subspan(sent, std::min<size_t>(data.size() - sent, connection.streamSizes.cbMaximumMessage));
    const SECURITY_STATUS result = context.Encrypt(piece, connection.streamSizes,
                                                   connection.encryptionRoom.MutableView(), connection.pendingOutput);
    if (result != SEC_E_OK)
      return transport.TlsErrorHolder().SetError(kEncryptionFailed, {"error encrypting data ", Hex(result), '.'});
    sent += piece.size();
    TRY(Flush());
  }
  return kOk;
}

Status SchannelProvider::DecryptSchannel(bool& again) {
  const bool isAlert = !UnreadInput().empty() && UnreadInput()[0] == kAlertRecord;
  const SchannelOutcome record = context.Decrypt(UnreadInput());
  if (record.result == SEC_E_INCOMPLETE_MESSAGE) return kOk;
  // Windows tells of close_notify with SEC_I_CONTEXT_EXPIRED. Wine's Schannel takes it without a word, and gives no
  // data for the alert.
  const bool endsQuietly = record.result == SEC_E_OK && isAlert && record.data.empty();
  if (record.result == SEC_I_CONTEXT_EXPIRED || endsQuietly) {
    Log({"Server signaled end of session."});
    connection.receivedCloseNotify = true;
    ShutdownSchannel().Ignore();  // The peer need not wait for the answer.
    return kOk;
  }

  // In TLS 1.3 this result announces no renegotiation but a session ticket or new keys, which cannot be refused.
  const bool asked = record.result == SEC_I_RENEGOTIATE;
  const bool renegotiates = asked && (transport.TlsProviderSettings().SSLEnableRenegotiation || connection.isTls13);
  const bool consumed = ConsumeInput(record.extra);
  if ((record.result != SEC_E_OK && !asked) || (!consumed && !renegotiates)) {
    return ReportError(kDecryptionFailed, {"error decrypting data (error ", Hex(record.result), ')'});
  }

  again = record.extra > 0 || renegotiates;
  if (renegotiates) phase = Phase::kRenegotiating;
  if (!record.data.empty()) owner.OnTlsData(record.data);
  if (asked && !renegotiates) RefuseRenegotiation().Ignore();
  return kOk;
}

Status SchannelProvider::RefuseRenegotiation() {
  Log({"Renegotiate is disabled. Send NO_RENEGOTIATION alert message."});
  return SendSchannelAlert(AlertLevel::kWarning, Alert::kNoRenegotiation);
}

Status SchannelProvider::ShutdownSchannel() {
  const Status status = SendToken(context.MakeCloseNotify());
  Stop(false);
  return status;
}

Status SchannelProvider::SendSchannelAlert(AlertLevel level, Alert alert) {
  return SendToken(context.MakeAlert(level, alert));
}

Status SchannelProvider::SendToken(const SchannelOutcome& outcome) {
  return FAILED(outcome.result) ? Status(outcome.result) : SendPlatformBuffered(outcome.token);
}

}  // namespace tamble
