// The state machine of every handshake. A message that the table does not list for the role, the version and the state
// at hand is refused here, so no handler checks where it stands.

#include "tls/tls_engine.h"

#include "framework/table_lookup.h"

namespace tamble {
namespace {

using State = HandshakeState;
using Type = HandshakeType;

/// Until the hellos have chosen TLS 1.3, the older rules hold.
enum class Side : uint8_t { kClient, kClient13, kServer, kServer13 };

constexpr State kAnyState{0xFF};

struct MessageKind {
  Type type;
  const char* name;
  /// The others have trace lines of their own, or none.
  bool announced;
};

constexpr MessageKind kMessageKinds[] = {
    {Type::kHelloRequest, "HelloRequest", false},
    {Type::kClientHello, "ClientHello", true},
    {Type::kServerHello, "ServerHello", true},
    {Type::kNewSessionTicket, "NewSessionTicket", false},
    {Type::kEndOfEarlyData, "EndOfEarlyData", false},
    {Type::kEncryptedExtensions, "EncryptedExtensions", false},
    {Type::kCertificate, "Certificate", true},
    {Type::kServerKeyExchange, "ServerKeyExchange", true},
    {Type::kCertificateRequest, "CertificateRequest", true},
    {Type::kServerHelloDone, "ServerHelloDone", true},
    {Type::kCertificateVerify, "CertificateVerify", true},
    {Type::kClientKeyExchange, "ClientKeyExchange", false},
    {Type::kFinished, "Finished", false},
    {Type::kChangeCipherSpec, "ChangeCipherSpec", false},
};

const MessageKind* FindMessageKind(Type type) { return FindRow(kMessageKinds, &MessageKind::type, type); }

/// A ClientHello may start a new transcript, so its handler enters it.
bool EntersTranscript(Type type, bool tls13) {
  if (type == Type::kNewSessionTicket) return !tls13;
  return type != Type::kHelloRequest && type != Type::kClientHello && type != Type::kChangeCipherSpec;
}

}  // namespace

Status TlsEngine::DispatchHandshakeMessage(HandshakeType type, ByteView body) {
  using enum Side;
  using E = TlsEngine;
  static constexpr struct {
    Side side;
    State state;
    Type type;
    Status (TlsEngine::*handler)(ByteView body);
  } kTransitions[] = {
      {kClient, kAnyState, Type::kHelloRequest, &E::OnHelloRequest},
      {kClient, State::kServerHello, Type::kServerHello, &E::OnServerHello},
      {kClient, State::kServerCertificate, Type::kCertificate, &E::OnServerCertificate},
      {kClient, State::kServerKeyExchange, Type::kServerKeyExchange, &E::OnServerKeyExchange},
      {kClient, State::kKeyExchangeOrRequestOrDone, Type::kServerKeyExchange, &E::OnServerKeyExchange},
      {kClient, State::kKeyExchangeOrRequestOrDone, Type::kCertificateRequest, &E::OnCertificateRequest},
      {kClient, State::kKeyExchangeOrRequestOrDone, Type::kServerHelloDone, &E::OnServerHelloDone},
      {kClient, State::kRequestOrDone, Type::kCertificateRequest, &E::OnCertificateRequest},
      {kClient, State::kRequestOrDone, Type::kServerHelloDone, &E::OnServerHelloDone},
      {kClient, State::kServerHelloDone, Type::kServerHelloDone, &E::OnServerHelloDone},
      {kClient, State::kTicketOrChangeCipherSpec, Type::kNewSessionTicket, &E::OnNewSessionTicket},
      {kClient, State::kTicketOrChangeCipherSpec, Type::kChangeCipherSpec, &E::OnChangeCipherSpec},
      {kClient, State::kChangeCipherSpec, Type::kChangeCipherSpec, &E::OnChangeCipherSpec},
      {kClient, State::kFinished, Type::kFinished, &E::OnFinished},

      {kClient13, State::kServerHello, Type::kServerHello, &E::OnServerHello},
      {kClient13, State::kEncryptedExtensions, Type::kEncryptedExtensions, &E::OnEncryptedExtensions},
      {kClient13, State::kRequestOrCertificate, Type::kCertificateRequest, &E::OnCertificateRequest13},
      {kClient13, State::kRequestOrCertificate, Type::kCertificate, &E::OnCertificate},
      {kClient13, State::kCertificate, Type::kCertificate, &E::OnCertificate},
      {kClient13, State::kCertificateVerify, Type::kCertificateVerify, &E::OnCertificateVerify},
      {kClient13, State::kFinished, Type::kFinished, &E::OnServerFinished13},
      {kClient13, State::kComplete, Type::kNewSessionTicket, &E::OnNewSessionTicket13},

      {kServer, State::kClientHello, Type::kClientHello, &E::OnClientHello},
      {kServer, State::kCertificate, Type::kCertificate, &E::OnCertificate},
      {kServer, State::kClientKeyExchange, Type::kClientKeyExchange, &E::OnClientKeyExchange},
      {kServer, State::kCertificateVerify, Type::kCertificateVerify, &E::OnCertificateVerify},
      {kServer, State::kChangeCipherSpec, Type::kChangeCipherSpec, &E::OnChangeCipherSpec},
      {kServer, State::kFinished, Type::kFinished, &E::OnFinished},
      {kServer, State::kComplete, Type::kClientHello, &E::OnClientHello},

      {kServer13, State::kClientHello, Type::kClientHello, &E::OnClientHello},
      {kServer13, State::kEndOfEarlyData, Type::kEndOfEarlyData, &E::OnEndOfEarlyData},
      {kServer13, State::kCertificate, Type::kCertificate, &E::OnCertificate},
      {kServer13, State::kCertificateVerify, Type::kCertificateVerify, &E::OnCertificateVerify},
      {kServer13, State::kFinished, Type::kFinished, &E::OnClientFinished13},
  };

  const MessageKind* kind = FindMessageKind(type);
  // A type we do not know is logged and passed over, not refused: this engine has always let such a message by, and
  // peers that send one count on the handshake going on. It changes no state and stays out of the transcript, so
  // letting it by cannot steer a handshake.
  if (kind == nullptr) {
    Log({"Unexpected Handshake message: ", static_cast<int>(type)});
    return kOk;
  }
  if (kind->announced) Log({kind->name, " message received"});
  // A handshake that shares a record with the end of the last would begin before the owner has heard of that end.
  if (connection.completionDue) return type == Type::kHelloRequest ? kOk : RejectUnexpected(kind->name);

  const bool tls13 = connection.tls13;
  const Side side = IsClient() ? (tls13 ? kClient13 : kClient) : (tls13 ? kServer13 : kServer);
  for (const auto& row : kTransitions) {
    if (row.side != side || row.type != type || (row.state != connection.state && row.state != kAnyState)) continue;
    if (EntersTranscript(type, tls13)) TRY(AppendHandshakeMessage(type, body, handshake.transcript));
    return (this->*row.handler)(body);
  }
  return RejectUnexpected(kind->name);
}

Status TlsEngine::ReceiveChangeCipherSpec(ByteView fragment, bool wasProtected) {
  if (!EqualBytes(fragment, kChangeCipherSpecFragment) || !connection.partialHandshake.IsEmpty()) {
    return RejectUnexpected("ChangeCipherSpec");
  }
  // TLS 1.3 peers send a meaningless one to please middleboxes (RFC 8446, 5).
  if (connection.tls13 && !wasProtected && IsHandshaking()) return kOk;
  return DispatchHandshakeMessage(Type::kChangeCipherSpec, {});
}

Status TlsEngine::SendHandshake(HandshakeType type, ByteView body) {
  const size_t start = handshake.transcript.Length();
  TRY(AppendHandshakeMessage(type, body, handshake.transcript));
  return WriteRecord(ContentType::kHandshake, handshake.transcript.DataAt(start));
}

ByteView TlsEngine::TranscriptBefore(ByteView body) const {
  return handshake.transcript.View().first(handshake.transcript.Length() - kHandshakeHeaderLength - body.size());
}

}  // namespace tamble
