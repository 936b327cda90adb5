/*
 * Carries a connection from start to end around the handshake steps, and gives failures and traces
 * to the owner. A step runs between BeginFlight and EndFlight, which hold `busy` so that a
 * callback cannot restart or reconfigure the engine in the middle. Errors pass through
 * ReportError, and Conclude then makes them final.
 */
#include "tls/tls_engine.h"

#include "framework/file_handle.h"
#include "framework/hex.h"

namespace tamble {
namespace {

/// Back to the initial value, for a type that cannot be assigned.
template <class T>
void Renew(T& object) {
  std::destroy_at(&object);
  new (&object) T;
}

}  // namespace

Status TlsEngine::ResetSettings(TlsOwner& newOwner, TlsRole newRole) {
  if (busy) return kBusy;
  owner = &newOwner;
  role = newRole;
  phase = Phase::kClosed;
  return settings.Reset();
}

// The owner is not taken over: without an earlier ResetSettings on this engine, Start() gives
// kTlsNotConnected.
Status TlsEngine::CopySettingsFrom(const TlsEngine& other) {
  if (busy) return kBusy;
  role = other.role;
  phase = Phase::kClosed;
  TRY(settings.CopyFrom(other.settings));
  TRY(localCertificate.CopyFrom(other.localCertificate));
  TRY(session.CopyFrom(other.session));
  return sessionCache.CopyFrom(other.sessionCache);
}

Status TlsEngine::Start() {
  if (busy) return kBusy;
  if (owner == nullptr) return kTlsNotConnected;
  // This also drops the failure and any unsent output of the connection before.
  Renew(connection);
  Renew(pending);
  Renew(handshake);
  phase = Phase::kHandshaking;
  if (!IsClient()) return kOk;
  return RunFlight([&] {
    Log("Socket connection established.");
    return SendClientHello();
  });
}

void TlsEngine::OnDisconnected(bool byPeer) {
  // The phase closes in every case; its old value decides whether there is anything to report.
  if (std::exchange(phase, Phase::kClosed) != Phase::kHandshaking || !IsClient() || !byPeer) return;
  if (connection.handshakeError.IsEmpty()) {
    ReportError(kTlsHandshakeFailed, {"Remote host disconnected during SSL negotiation."}).Ignore();
  } else {
    // Moved out first, since the owner may call Start() from the callback, which would destroy the
    // text in `connection`.
    const ByteBuffer cause = std::move(connection.handshakeError);
    NotifyOwner(kTlsHandshakeFailed, cause.Text());
  }
}

void TlsEngine::OnHandshakeComplete() {
  connection.handshakeError.Clear();
  // The phase changes before the callback, so the owner already finds IsEstablished() true. A
  // former kEstablished means that this was a renegotiation.
  if (std::exchange(phase, Phase::kEstablished) == Phase::kEstablished) {
    owner->OnTlsRenegotiated();
  } else {
    owner->OnTlsHandshakeComplete();
  }
}

// `connection` stays as it is, so a renegotiation goes on under the present keys and still has the
// earlier verify data.
Status TlsEngine::SetupPendingParams() {
  Renew(pending);
  Renew(handshake);
  return HandshakeRandom(pending.random[role]);
}

void TlsEngine::BeginFlight() {
  busy = true;
  connection.errorReported = false;
}

Status TlsEngine::EndFlight(Status result) {
  if ((result == kMalformedMessage || result == kNotEnoughData) && !connection.errorReported) {
    result = SendFatalAlert(Alert::kDecodeError, {"Received a malformed SSL message."});
  }
  // Has to come before Conclude, which clears the pending output and a fatal alert with it.
  const Status flushed = FlushOutput();
  // Only now that the peer has had its answer may the trace take time over this.
  if (result.Failed() && handshake.preMasterReplaced) {
    Log("Failed to decrypt Client RSA pre-master-secret, generating new random one");
  }
  // The result of the step outranks that of the flush. Output that the socket could not take is no
  // failure here, as it waits in `pendingOutput`.
  if (result.Ok() && flushed != kTlsWouldBlock) result = flushed;
  result = Conclude(result);
  // Released last, so the owner's callbacks from Conclude still get kBusy from Start().
  busy = false;
  return result;
}

Status TlsEngine::Conclude(Status result) {
  if (result.Ok() || result == kTlsWouldBlock) return result;
  connection.failure = result;
  connection.pendingOutput.Clear();
  // SendFatalAlert and ReportError have told the owner already; only a bare status still needs a
  // text.
  if (connection.errorReported) return result;
  return ReportError(result, {"The SSL connection failed with error ", result, '.'});
}

Status TlsEngine::ReportError(Status code, TextPieces text) {
  ByteBuffer line;
  line.AssignAll(text).Ignore();
  connection.errorReported = true;
  // Kept so that OnDisconnected can repeat the cause if the peer then drops a client in
  // mid-handshake.
  if (IsHandshaking()) connection.handshakeError.Assign(line).Ignore();
  NotifyOwner(code, line.Text());
  owner->SetTlsError(code, line.Text());
  return code;
}

Status TlsEngine::SendFatalAlert(Alert alert, TextPieces text, Status code) {
  // The peer may be gone already, and the cause is worth more to the user than that news.
  SendAlert(AlertLevel::kFatal, alert).Ignore();
  return ReportError(code, text);
}

Status TlsEngine::RejectUnexpected(std::string_view messageName) {
  Log({"Unexpected ", messageName, " message received from peer. Aborting."});
  return SendFatalAlert(Alert::kUnexpectedMessage, {messageName}, kTlsHandshakeFailed);
}

void TlsEngine::Log(TextPieces text) {
  ByteBuffer line;
  if (line.AssignAll(text).Ok()) owner->OnTlsLog(line.Text());
}

void TlsEngine::TraceBytes(std::string_view label, ByteView bytes) {
  ByteBuffer dump;
  if (settings.logSslPackets && AppendHexDump(dump, bytes).Ok()) Log({"[TLS] ", label, "\r\n", dump});
}

// Appends one line of label, client random and secret, the latter two in hex. The lambda gives TRY
// something to return from, and its outcome is ignored, so an unwritable file does not stop the
// handshake.
void TlsEngine::WriteKeyLog(std::string_view label, ByteView secret) {
  const auto write = [&] {
    SecureByteBuffer line;
    FileHandle file;
    TRY(line.AssignAll({label, ' '}));
    TRY(AppendHex(line, pending.random.client));
    TRY(line.AppendByte(' '));
    TRY(AppendHex(line, secret));
    TRY(line.AppendByte('\n'));
    TRY(file.OpenAppendA(settings.keyLogFile.Text()));
    return file.Write(line);
  };
  if (!settings.keyLogFile.IsEmpty()) write().Ignore();
}

}  // namespace tamble
