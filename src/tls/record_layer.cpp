// The engine's two byte streams: cutting what arrives into records and routing them, and queueing what leaves.

#include "tls/packet_trace.h"
#include "tls/tls_engine.h"

namespace tamble {
namespace {

/// Warnings cost the peer nothing, so they are ignored only up to a point.
constexpr uint32_t kMaxWarningsInRow = 4;

constexpr bool IsKnownContentType(ContentType type) {
  return type >= ContentType::kChangeCipherSpec && type <= ContentType::kApplicationData;
}

/// The first record of `bytes`, or nothing until all of it is there. Of anything that is no record, only the start.
ByteView ExtractRecord(ByteView bytes) {
  if (bytes.size() < kRecordHeaderLength) return {};
  if (!IsKnownContentType(ContentType{bytes.front()})) return bytes.first(kRecordHeaderLength);
  ByteReader in(bytes);
  TlsRecord record;
  return ReadRecord(in, record).Ok() ? bytes.first(in.Position()) : ByteView();
}

}  // namespace

Status TlsEngine::ReceiveData(ByteView bytes) {
  if (!IsOpen() || ReceivedCloseNotify()) return connection.failure;
  // Copied at once, since a callback may read from the socket again, into the same memory.
  TRY(Conclude(connection.receiveBuffer.Append(bytes)));
  return busy ? kOk : ProcessRecords();
}

Status TlsEngine::ProcessRecords() {
  while (IsOpen() && !ReceivedCloseNotify()) {
    const ByteView wire = ExtractRecord(connection.receiveBuffer.DataAt(connection.receiveOffset));
    if (wire.empty()) break;
    connection.receiveOffset += wire.size();

    ByteBuffer plaintext;
    ByteView data;
    TRY(RunFlight([&] { return DispatchRecord(wire, plaintext, data); }));
    if (!IsOpen()) break;

    // The record is consumed, so the owner may do as it likes: even receive the next, or start a new connection.
    if (std::exchange(connection.completionDue, false)) {
      OnHandshakeComplete();
    } else if (!data.empty()) {
      owner->OnTlsData(data);
    }
  }
  connection.receiveBuffer.RemoveFront(std::exchange(connection.receiveOffset, 0));
  return connection.failure;
}

/// `wire` lasts only until the first callback. What is routed on lies in `plaintext`.
Status TlsEngine::DispatchRecord(ByteView wire, ByteBuffer& plaintext, ByteView& applicationData) {
  if (!IsKnownContentType(ContentType{wire.front()})) return RejectForeignRecord(wire);
  ByteReader in(wire);
  TlsRecord record;
  TRY(ReadRecord(in, record));

  const bool isProtected =
      connection.readState.IsActive() && (!connection.tls13 || record.type == ContentType::kApplicationData);
  if (isProtected) {
    RecordFault fault = RecordFault::kNone;
    const Status opened = connection.readState.Open(record, plaintext, fault);
    if (opened.Failed())
      return fault == RecordFault::kBadTag && SkipEarlyData(record) ? kOk : RejectRecord(fault, opened);
    if (!handshake.earlyDataAccepted) handshake.earlyDataLeft = 0;
  } else {
    if (SkipEarlyData(record)) return kOk;
    TRY(plaintext.Assign(record.fragment));
    record.fragment = plaintext;
  }

  if (ByteBuffer text; settings.logSslPackets) {
    TRY(TraceRecord(record, wire, isProtected, false, text));
    Log(text.Text());
  }
  return RouteRecord(record, isProtected, applicationData);
}

Status TlsEngine::RejectForeignRecord(ByteView header) {
  if (IsClient()) return ReportError(kTlsHandshakeFailed, {"Unrecognized SSL packet data received."});
  if (connection.state != HandshakeState::kClientHello) {
    return ReportError(kTlsUnsupported, {"SSL data packet with unknown Content Type"});
  }
  // An SSL 2.0 record: a length, a message type and, in a hello, a version.
  ByteReader in(header);
  HandshakeType type{};
  TRY(in.Skip(sizeof(uint16_t)));
  TRY(in.ReadUInt8(type));
  if (type != HandshakeType::kClientHello) return ReportError(kTlsUnsupported, {"SSL 2.0 not supported"});
  TRY(in.ReadUInt16(pending.version));
  return SendFatalAlert(Alert::kHandshakeFailure, {"SSL 3.0 and SSL 2.0 are not supported"}, kTlsUnsupported);
}

Status TlsEngine::RejectRecord(RecordFault fault, Status cause) {
  switch (fault) {
    case RecordFault::kNone: break;
    case RecordFault::kTooShort:
      return SendFatalAlert(Alert::kDecodeError, {"AEAD encrypted packet is too short."}, cause);
    case RecordFault::kBadTag:
      Log("AEAD decrypt failed.");
      return SendFatalAlert(Alert::kBadRecordMac, {"AEAD decrypt failed."}, cause);
    case RecordFault::kBadPadding:
    case RecordFault::kBadMac:
      // One path for both, so that only our own user learns which it was.
      return SendFatalAlert(
          Alert::kBadRecordMac,
          {"Invalid ", fault == RecordFault::kBadMac ? "MAC" : "padding", " found in encrypted packet"}, cause);
    case RecordFault::kNoContentType: return RejectUnexpected("empty record");
  }
  return cause;
}

/// Passes over early data that a server has refused and therefore cannot read (RFC 8446, 4.2.10).
bool TlsEngine::SkipEarlyData(const TlsRecord& record) {
  constexpr size_t kOverhead = kAeadTagLength + sizeof(ContentType);
  if (record.type != ContentType::kApplicationData || handshake.earlyDataAccepted) return false;
  const size_t length = std::max(record.fragment.size(), kOverhead + 1) - kOverhead;
  if (length > handshake.earlyDataLeft) return false;
  handshake.earlyDataLeft -= length;
  return true;
}

Status TlsEngine::RouteRecord(const TlsRecord& record, bool wasProtected, ByteView& applicationData) {
  const bool skipsProtection = connection.readState.IsActive() && !wasProtected;
  // A record that carries nothing is no progress, or empty records between warnings would make the row endless.
  if (record.type != ContentType::kAlert && !record.fragment.empty()) connection.warningsInRow = 0;
  switch (record.type) {
    case ContentType::kChangeCipherSpec: return ReceiveChangeCipherSpec(record.fragment, wasProtected);
    case ContentType::kAlert:
      // A TLS 1.3 peer that gives up on the handshake may not have its keys yet.
      return skipsProtection && IsEstablished() ? RejectUnexpected("Alert") : ReceiveAlert(record.fragment);
    case ContentType::kHandshake:
      return skipsProtection ? RejectUnexpected("Handshake") : SplitHandshakeRecord(record.fragment);
    case ContentType::kApplicationData:
      TRY(CheckApplicationData(record.fragment, wasProtected));
      applicationData = record.fragment;
      return kOk;
  }
  return ReportError(kTlsUnsupported, {"SSL data packet with unknown Content Type"});
}

Status TlsEngine::CheckApplicationData(ByteView data, bool wasProtected) {
  const bool isEarly = connection.state == HandshakeState::kEndOfEarlyData && data.size() <= handshake.earlyDataLeft;
  // In a renegotiation, the new keys prove nothing until the Finished has verified.
  const bool isTrusted = IsEstablished() && connection.state != HandshakeState::kFinished;
  if (!wasProtected || !(isEarly || isTrusted) || !connection.partialHandshake.IsEmpty()) {
    return RejectUnexpected("ApplicationData");
  }
  if (isEarly) handshake.earlyDataLeft -= data.size();
  return kOk;
}

Status TlsEngine::ReceiveAlert(ByteView fragment) {
  constexpr size_t kAlertLength = 2;
  // One alert to a record, or a fatal one could hide behind a warning (RFC 8446, 5.1).
  if (fragment.size() != kAlertLength) return kMalformedMessage;
  ByteReader in(fragment);
  AlertLevel level{};
  Alert alert{};
  TRY(in.ReadUInt8(level));
  TRY(in.ReadUInt8(alert));

  if (alert == Alert::kCloseNotify) {
    Log("Received ALERT_CLOSE_NOTIFY, closing SSL connection");
    SendAlert(AlertLevel::kWarning, Alert::kCloseNotify).Ignore();  // The peer need not wait for the answer.
    if (!IsEstablished()) return ReportError(kTlsHandshakeFailed, {"Remote host disconnected during SSL negotiation."});
    connection.state = HandshakeState::kClosed;
    return kOk;
  }
  // TLS 1.3 has no warnings but user_canceled, whatever the level says (RFC 8446, 6).
  if (level == AlertLevel::kFatal || (connection.tls13 && alert != Alert::kUserCanceled)) {
    return ReportError(kTlsBadRecord, {"Received fatal alert: ", AlertName(alert)});
  }
  Log({"Warning Alert: ", AlertName(alert)});
  if (++connection.warningsInRow > kMaxWarningsInRow) {
    return SendFatalAlert(Alert::kUnexpectedMessage, {"Received too many warning alerts in a row"},
                          kTlsHandshakeFailed);
  }
  return kOk;
}

Status TlsEngine::SplitHandshakeRecord(ByteView fragment) {
  TRY(connection.partialHandshake.Append(fragment));
  ByteReader in(connection.partialHandshake);
  size_t consumed = 0;
  HandshakeType type{};
  ByteView body;
  while (IsOpen() && in.ReadUInt8(type).Ok() && in.ReadVector24(body).Ok()) {
    consumed = in.Position();
    connection.readKeysChanged = false;
    TRY(DispatchHandshakeMessage(type, body));
    if (connection.readKeysChanged && !in.AtEnd()) return RejectUnexpected("Handshake");
  }
  if (consumed > 0) connection.partialHandshake.RemoveFront(consumed);
  return kOk;
}

Status TlsEngine::Send(ByteView data, size_t& sent) {
  sent = 0;
  while (true) {
    // Asked before every record, since a callback may have changed the answer.
    TRY(connection.failure);
    if (!IsEstablished() || connection.outputEnded) return kTlsNotConnected;
    TRY(Flush());
    if (sent == data.size()) return kOk;
    if (connection.state != HandshakeState::kComplete) return kTlsWouldBlock;

    const ByteView piece = data.subspan(sent, std::min(data.size() - sent, kMaxFragmentLength));
    TRY(Conclude(WriteRecord(ContentType::kApplicationData, piece)));
    sent += piece.size();
  }
}

Status TlsEngine::Flush() {
  TRY(connection.failure);
  return Conclude(FlushOutput());
}

Status TlsEngine::SendAlert(AlertLevel level, Alert alert) {
  if (!IsOpen() || connection.outputEnded) return connection.failure;
  const uint8_t fragment[] = {static_cast<uint8_t>(level), static_cast<uint8_t>(alert)};
  if (!settings.alertsOff) TRY(WriteRecord(ContentType::kAlert, fragment));
  if (level == AlertLevel::kFatal || alert == Alert::kCloseNotify) connection.outputEnded = true;

  const Status flushed = FlushOutput();
  if (flushed.Ok() || flushed == kTlsWouldBlock) return kOk;
  connection.pendingOutput.Clear();
  return flushed;
}

Status TlsEngine::WriteRecord(ContentType type, ByteView bytes) {
  RecordCipher& cipher = connection.writeState;
  ByteBuffer& out = connection.pendingOutput;
  while (!bytes.empty() && !connection.outputEnded) {
    const uint16_t version = std::min(cipher.IsActive() ? cipher.Version() : pending.version, kTls12);
    const TlsRecord record{type, version, bytes.first(std::min(bytes.size(), kMaxFragmentLength))};
    bytes = bytes.subspan(record.fragment.size());

    const size_t start = out.Length();
    if (const Status written = cipher.IsActive() ? cipher.Seal(record, out) : AppendRecord(record, out);
        written.Failed()) {
      out.Truncate(start);
      return written;
    }
    if (ByteBuffer text; settings.logSslPackets) {
      TRY(TraceRecord(record, out.DataAt(start), cipher.IsActive(), true, text));
      Log(text.Text());
    }
  }
  return kOk;
}

Status TlsEngine::FlushOutput() {
  while (IsOpen() && HasPendingOutput()) {
    size_t sent = 0;
    const Status result = owner->SendRaw(connection.pendingOutput, sent);
    connection.pendingOutput.RemoveFront(sent);
    if (result.Failed() && result != kTlsWouldBlock) connection.errorReported = true;  // It is the owner's own error.
    TRY(result);
    if (sent == 0) return kTlsWouldBlock;
  }
  return kOk;
}

Status TlsEngine::InstallKeys(TlsRole sender, const TrafficKeys& keys) {
  if (sender == role)
    return connection.writeState.Install(CipherDirection::kEncrypt, *pending.suite, pending.version, keys);
  connection.readKeysChanged = true;
  return connection.readState.Install(CipherDirection::kDecrypt, *pending.suite, pending.version, keys);
}

}  // namespace tamble
