/*
 * Carries records between two in-process endpoints, opening what one has sent and sealing it anew
 * for the other. `Run` takes turns between the sides: `Collect` empties a sender's outbox into
 * plain messages, the test's `tamper` may change them, and `Deliver` protects them and hands them
 * to the peer. `Observe` fills each side's own parameters from the hellos as that side sent or
 * received them, so the two can differ once a hello is changed. `EnterEpoch` joins these with a
 * secret from that side's key log, so it works only after the hellos were observed and the secret
 * was logged.
 */
#include "support/tls_relay.h"

#include <fstream>

#include "framework/hex.h"
#include "support/temporary_directory.h"
#include "tls/key_derivation.h"

namespace tamble {
namespace {

constexpr TlsRole kRoles[] = {TlsRole::kClient, TlsRole::kServer};

// Below TLS 1.3 one master secret serves both senders, so sender and epoch do not matter. In TLS
// 1.3 the server's epoch 1 gives SERVER_HANDSHAKE_TRAFFIC_SECRET and the client's epoch 2 gives
// CLIENT_TRAFFIC_SECRET_0.
std::string KeyLogLabel(uint16_t version, TlsRole sender, int epoch) {
  if (version != kTls13) return "CLIENT_RANDOM";
  if (epoch == kEarlyEpoch) return "CLIENT_EARLY_TRAFFIC_SECRET";
  return std::string(sender == TlsRole::kClient ? "CLIENT" : "SERVER") +
         (epoch == kHandshakeEpoch ? "_HANDSHAKE_TRAFFIC_SECRET" : "_TRAFFIC_SECRET_0");
}

/// The latest secret with that label; empty when there is none.
SecureByteBuffer LoggedSecret(const TlsEndpoint& endpoint, const std::string& wanted) {
  SecureByteBuffer secret;
  std::ifstream log(endpoint.engine.settings.keyLogFile.CString());
  // The random is read but not compared, so lines of an earlier connection would match too;
  // `Connect` removes the file for that reason.
  for (std::string label, random, digits; log >> label >> random >> digits;) {
    if (label != wanted) continue;
    secret.Clear();
    Must(AppendFromHex(secret, digits));
  }
  return secret;
}

}  // namespace

bool TlsMessage::Is(HandshakeType wanted) const {
  if (type == ContentType::kChangeCipherSpec) return wanted == HandshakeType::kChangeCipherSpec;
  return type == ContentType::kHandshake && !bytes.empty() && HandshakeType{static_cast<uint8_t>(bytes[0])} == wanted;
}

ByteView TlsMessage::Body() const {
  // Skips the type byte, so that the three-byte length comes next: 14 00 00 02 aa bb gives aa bb.
  // The view points into `bytes`, so the message must outlive it.
  ByteReader in(AsBytes(TextFrom(bytes, 1)));
  ByteView body;
  in.ReadVector24(body).Ignore();
  return body;
}

std::optional<ByteView> FindExtension(ByteView block, ExtensionType type) {
  ReceivedExtensions found;
  ExtensionFault fault;
  Must(ReadExtensionBlock(block, fault, found));
  return found.Find(type);
}

TlsMessage HandshakeMessage(HandshakeType type, ByteView body, int epoch) {
  ByteBuffer bytes;
  Must(AppendHandshakeMessage(type, body, bytes));
  return {ContentType::kHandshake, std::string(bytes.Text()), epoch};
}

TlsRelay::TlsRelay() {
  static const TemporaryDirectory folder;
  Must(client.engine.settings.keyLogFile.AssignString(folder / "client"));
  Must(server.engine.settings.keyLogFile.AssignString(folder / "server"));
}

void TlsRelay::Connect() {
  // Rebuilt in place, so that no cipher, epoch, parameter or alert of the former connection
  // remains.
  std::destroy_at(&sides);
  new (&sides) PerSender<Side>;
  for (const TlsRole role : kRoles) {
    std::remove((*this)[role].engine.settings.keyLogFile.CString());
    (*this)[role].Start();
  }
  Run();
}

void TlsRelay::Run() {
  while (!client.outbox.empty() || !server.outbox.empty()) {
    for (const TlsRole sender : kRoles) {
      Flight flight = Collect(sender);
      if (tamper && !flight.empty()) tamper(sender, flight);
      for (const TlsMessage& message : flight) Deliver(PeerOf(sender), message);
    }
  }
}

void TlsRelay::Inject(TlsRole sender, const Flight& flight) {
  // These messages bypass `tamper`, but the answers that `Run` then collects go through it.
  for (const TlsMessage& message : flight) Deliver(PeerOf(sender), message);
  Run();
}

Flight TlsRelay::Collect(TlsRole sender) {
  const std::string wire = std::exchange((*this)[sender].outbox, {});
  Flight flight;
  TlsRecord record;
  for (ByteReader in(AsBytes(wire)); !in.AtEnd() && ReadRecord(in, record).Ok();) {
    const TlsMessage& message = flight.emplace_back(Open(sender, record));
    // Must come before any change of keys, since `EnterEpoch` needs the version and the suite from
    // the hello.
    Observe(sender, message);
    // An alert is a level and a description: 02 28 is kept as 40.
    if (message.type == ContentType::kAlert) sides[sender].lastAlert = static_cast<uint8_t>(message.bytes.at(1));
    if (message.type == ContentType::kChangeCipherSpec) EnterEpoch(sender, sender, message.epoch + 1);
  }
  return flight;
}

TlsMessage TlsRelay::Open(TlsRole sender, TlsRecord record) {
  Side& side = sides[sender];
  const bool tls13 = side.params.version == kTls13;
  // TLS 1.3 marks its protected records as application data; below it only the epoch tells.
  if (tls13 ? record.type != ContentType::kApplicationData : side.sent.epoch == kInTheClear) {
    return {record.type, std::string(AsText(record.fragment))};
  }
  // TLS 1.3 changes keys without notice.
  ByteBuffer plaintext;
  RecordFault fault{};
  // Tries the next epoch's keys until the record opens. Without a ChangeCipherSpec before it, a
  // server's first protected record finds no cipher and enters epoch 1; its first record after the
  // handshake fails with those keys and enters epoch 2. When no further keys can be had, the
  // record is passed on unopened.
  while (!side.sent.cipher.IsActive() || side.sent.cipher.Open(record, plaintext, fault).Failed()) {
    if (!tls13 || side.sent.epoch == kApplicationEpoch || !EnterEpoch(sender, sender, side.sent.epoch + 1)) break;
  }
  return {record.type, std::string(AsText(record.fragment)), side.sent.epoch};
}

void TlsRelay::Deliver(TlsRole receiver, const TlsMessage& message) {
  Stream& stream = sides[receiver].received;
  // A message whose epoch has no keys to be found goes out in the clear.
  const bool isProtected = message.epoch != kInTheClear &&
                           (message.epoch == stream.epoch || EnterEpoch(receiver, PeerOf(receiver), message.epoch));
  const TlsRecord record{message.type, kTls12, AsBytes(message.bytes)};
  ByteBuffer sealed;
  Must(isProtected ? stream.cipher.Seal(record, sealed) : AppendRecord(record, sealed));
  std::string wire(sealed.Text());
  if (message.corrupt) message.corrupt(wire);
  Observe(receiver, message);
  (*this)[receiver].Receive(wire);
  // A server's hello tells us the suite, which we need for the client's early data that comes next.
  if (receiver == TlsRole::kServer && message.Is(HandshakeType::kClientHello)) {
    ByteBuffer storage;
    ServerHelloMessage hello;
    // Only looks into the outbox; `Collect` still takes the hello from there later.
    if (ReadLeadingServerHello(AsBytes(server.outbox), storage, hello).Ok()) {
      Observe(receiver, {ContentType::kHandshake, std::string(storage.Text())});
    }
  }
}

void TlsRelay::Observe(TlsRole observer, const TlsMessage& message) {
  TlsSecurityParams& params = sides[observer].params;
  if (ClientHelloMessage hello;
      message.Is(HandshakeType::kClientHello) && ReadClientHello(message.Body(), hello).Ok()) {
    Must(params.random.client.Assign(hello.random));
  }
  if (ServerHelloMessage hello;
      message.Is(HandshakeType::kServerHello) && ReadServerHello(message.Body(), hello).Ok()) {
    Must(params.random.server.Assign(hello.random));
    SelectedVersion(hello, params.version).Ignore();
    params.suite = FindCipherSuiteByCode(hello.cipherSuite);
  }
}

bool TlsRelay::EnterEpoch(TlsRole observer, TlsRole sender, int epoch) {
  TlsSecurityParams& params = sides[observer].params;
  params.masterSecret = LoggedSecret((*this)[observer], KeyLogLabel(params.version, sender, epoch));
  // On false the stream keeps its old cipher and epoch.
  if (params.masterSecret.IsEmpty() || params.suite == nullptr || !params.suite->FitsVersion(params.version)) {
    return false;
  }
  TrafficKeys& keys = params.keys[sender];
  Must(params.version == kTls13 ? Tls13TrafficKeys(*params.suite, params.masterSecret, keys) : DeriveKeyBlock(params));

  // The relay opens what the observer has sent and seals what the observer is to receive, which
  // decides both the stream and the direction.
  const bool opens = observer == sender;
  Stream& stream = opens ? sides[observer].sent : sides[observer].received;
  Must(stream.cipher.Install(opens ? CipherDirection::kDecrypt : CipherDirection::kEncrypt, *params.suite,
                             params.version, keys));
  stream.epoch = epoch;
  return true;
}

}  // namespace tamble
