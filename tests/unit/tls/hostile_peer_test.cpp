// One side is honest, and the relay plays a peer who breaks the rules.

#include "support/crypto.h"
#include "support/test.h"
#include "support/tls_relay.h"
#include "tls/key_derivation.h"
#include "tls/rsa_key_transport.h"
#include "tls/signature_scheme.h"

namespace tamble {
namespace {

using enum HandshakeType;
constexpr TlsRole kClient = TlsRole::kClient;
constexpr TlsRole kServer = TlsRole::kServer;
constexpr int kNoAlert = -1;

struct Setup {
  uint32_t versions;
  const char* suites;
  const char* serverKey;
  bool clientCertificate = false;
  bool retry = false;
  bool resume = false;
  /// The client's TLS 1.3 groups, when not all of them.
  const char* clientGroups = nullptr;
};

constexpr Setup k13{kTls13Bits, "*", "Ed25519"};
constexpr Setup k13Rsa{kTls13Bits, "*", "RSA"};
constexpr Setup k13Mutual{kTls13Bits, "*", "Ed25519", true};
constexpr Setup k13Retry{.versions = kTls13Bits | kTls12Bits, .suites = "*", .serverKey = "Ed25519", .retry = true};
constexpr Setup k13Resumed{.versions = kTls13Bits, .suites = "*", .serverKey = "Ed25519", .resume = true};
constexpr Setup kEcdhe{kTls12Bits | kTls11Bits, "TLS_ECDHE_RSA_WITH_AES_128_GCM_SHA256;TLS_AES_128_GCM_SHA256", "RSA"};
constexpr Setup kDhe{kTls12Bits, "TLS_DHE_RSA_WITH_AES_128_CBC_SHA", "RSA"};
constexpr Setup kRsa{kTls12Bits, "TLS_RSA_WITH_AES_128_CBC_SHA", "RSA"};
constexpr Setup kRsaMutual{kTls12Bits, "TLS_RSA_WITH_AES_128_CBC_SHA", "RSA", true};
constexpr Setup kRsaResumed{.versions = kTls12Bits, .suites = kRsa.suites, .serverKey = "RSA", .resume = true};

void Prepare(TlsRelay& relay, const Setup& setup) {
  TlsSettings& server = relay.server.engine.settings;
  server.protocolMask = relay.client.engine.settings.protocolMask = setup.versions;
  server.serverDhBits = 1024;
  server.requireClientCertificate = setup.clientCertificate;
  Must(relay.client.engine.settings.SetEnabledCipherSuites(setup.suites));
  LoadTestCertificate(setup.serverKey, relay.server.engine.localCertificate);
  if (setup.clientCertificate) LoadTestCertificate(setup.serverKey, relay.client.engine.localCertificate);
  if (setup.retry) Must(server.tls13SupportedGroups.AssignString("ecdhe_secp256r1"));
  if (setup.clientGroups != nullptr)
    Must(relay.client.engine.settings.tls13SupportedGroups.AssignString(setup.clientGroups));
  if (setup.resume) relay.Connect();
}

std::string Bytes(std::string_view hex) { return std::string(AsText(FromHex(hex))); }
TlsMessage Message(HandshakeType type, std::string_view hex) { return HandshakeMessage(type, FromHex(hex)); }
TlsMessage Record(ContentType type, std::string_view hex) { return {type, Bytes(hex)}; }
const TlsMessage kChangeCipher = Record(ContentType::kChangeCipherSpec, "01");
const TlsMessage kData = Record(ContentType::kApplicationData, "6576696c");
const TlsMessage kTicket = Message(kNewSessionTicket, "00001000 0002 abcd");

/// What to send in place of a message.
using Attack = std::function<Flight(TlsMessage)>;

TlsMessage InEpochOf(const TlsMessage& model, TlsMessage message) {
  message.epoch = model.epoch;
  return message;
}

const Attack kDrop = [](TlsMessage) { return Flight{}; };
const Attack kRepeat = [](TlsMessage m) { return Flight{m, m}; };
const Attack kFlipLastBit = [](TlsMessage m) {
  m.bytes.back() ^= 1;
  return Flight{m};
};
Attack Instead(TlsMessage other) {
  return [=](TlsMessage m) { return Flight{InEpochOf(m, other)}; };
}
Attack Before(TlsMessage other) {
  return [=](TlsMessage m) { return Flight{InEpochOf(m, other), m}; };
}
Attack InTheClearBefore(TlsMessage other) {
  return [=](TlsMessage m) { return Flight{other, m}; };
}
/// Overwrites bytes of the body; a negative offset counts from its end.
Attack Patch(int offset, std::string hex) {
  return [=](TlsMessage m) {
    const std::string bytes = Bytes(hex);
    m.bytes.replace(offset < 0 ? m.bytes.size() + offset : kHandshakeHeaderLength + offset, bytes.size(), bytes);
    return Flight{m};
  };
}

/// The block without that extension, and with it again at the end when there is a body for it.
std::string WithExtension(ByteView block, ExtensionType type, const char* bodyHex) {
  ByteStream out;
  Must(ForEachExtension(block, [&](ExtensionType other, ByteView body) {
    return other == type ? kOk : WriteExtension(out, other, body);
  }));
  if (bodyHex != nullptr) Must(WriteExtension(out, type, FromHex(bodyHex)));
  return std::string(AsText(out.View()));
}

/// Also for another message whose extensions are a field of its own.
template <class Hello>
Attack EditHello(Status (&read)(ByteView, Hello&), Status (&write)(const Hello&, ByteStream&),
                 std::type_identity_t<std::function<void(Hello&, std::string& extensions)>> edit) {
  return [&read, &write, edit](TlsMessage m) {
    Hello hello;
    ByteStream body;
    Must(read(m.Body(), hello));
    std::string extensions(AsText(hello.extensions));
    edit(hello, extensions);
    hello.extensions = AsBytes(extensions);
    Must(write(hello, body));
    return Flight{HandshakeMessage(HandshakeType{static_cast<uint8_t>(m.bytes[0])}, body.View(), m.epoch)};
  };
}
Attack EditServerHello(std::function<void(ServerHelloMessage&)> edit) {
  return EditHello(ReadServerHello, WriteServerHello, [=](ServerHelloMessage& hello, std::string&) { edit(hello); });
}
Attack SelectSuite(uint16_t code) {
  return EditServerHello([=](ServerHelloMessage& hello) { hello.cipherSuite = code; });
}
Attack SelectVersion(uint16_t version) {
  return EditServerHello([=](ServerHelloMessage& hello) { hello.version = version; });
}
Attack SetExtension(ExtensionType type, const char* bodyHex) {
  const auto edit = [=](auto& hello, std::string& block) { block = WithExtension(hello.extensions, type, bodyHex); };
  return [=](TlsMessage m) {
    return m.Is(kClientHello) ? EditHello(ReadClientHello, WriteClientHello, edit)(m)
                              : EditHello(ReadServerHello, WriteServerHello, edit)(m);
  };
}

/// A hello without extensions, and one byte after its fixed fields.
const Attack kStrayByte = [](TlsMessage m) {
  const auto clear = [](auto&, std::string& extensions) { extensions.clear(); };
  m = (m.Is(kClientHello) ? EditHello(ReadClientHello, WriteClientHello, clear)
                          : EditHello(ReadServerHello, WriteServerHello, clear))(m)[0];
  return Flight{HandshakeMessage(m.Is(kClientHello) ? kClientHello : kServerHello,
                                 AsBytes(std::string(AsText(m.Body())) + '\0'), m.epoch)};
};

/// A TLS 1.3 Certificate or CertificateRequest whose request context holds a byte.
const Attack kWithContext = [](TlsMessage m) {
  const std::string body(AsText(m.Body()));
  return Flight{HandshakeMessage(HandshakeType{static_cast<uint8_t>(m.bytes[0])},
                                 AsBytes(Bytes("01aa") + body.substr(1)), m.epoch)};
};

/// The block with that extension's body replaced where it stands, or without the extension.
std::string ReplacedExtension(ByteView block, ExtensionType type, const char* bodyHex) {
  ByteStream out;
  Must(ForEachExtension(block, [&](ExtensionType other, ByteView body) {
    if (other != type) return WriteExtension(out, other, body);
    return bodyHex != nullptr ? WriteExtension(out, type, FromHex(bodyHex)) : kOk;
  }));
  return std::string(AsText(out.View()));
}

/// That of the session's suite.
constexpr size_t kBinderLength = 48;

/// The binder for the session's ticket that a TLS 1.3 ClientHello needs, when it ends in that many binders.
std::string BinderFor(const TlsMessage& hello, const TlsSession& session, size_t binders = 1) {
  ByteBuffer psk;
  ByteBuffer binder;
  Must(Tls13ResumptionPsk(TlsHash::kSha384, session.masterSecret, {}, psk));
  const size_t listLength = SingleBinderListLength(kBinderLength) + (binders - 1) * (1 + kBinderLength);
  Must(Tls13PskBinder(TlsHash::kSha384, psk, AsBytes(hello.bytes).first(hello.bytes.size() - listLength), binder));
  return std::string(binder.Text());
}

/// Gives a TLS 1.3 ClientHello whose bytes have been changed the binder that they now need for the session's ticket.
void Rebind(TlsMessage& hello, const TlsSession& session) {
  hello.bytes.replace(hello.bytes.size() - kBinderLength, kBinderLength, BinderFor(hello, session));
}

Attack LegacyVersion(uint16_t version) {
  return EditHello(ReadClientHello, WriteClientHello,
                   [=](ClientHelloMessage& hello, auto&) { hello.legacyVersion = version; });
}

const TlsMessage kWarning = Record(ContentType::kAlert, "0128");
Attack WarningsBefore(int count) {
  return [=](TlsMessage m) {
    Flight flight(count, InEpochOf(m, kWarning));
    flight.push_back(m);
    return flight;
  };
}

Attack DhParams(std::string prime, std::string publicValue) {
  ByteStream body;
  for (const std::string& number : {prime, Bytes("02"), publicValue}) Must(body.WriteVector16(AsBytes(number)));
  return Instead(HandshakeMessage(kServerKeyExchange, body.View()));
}
const std::string kPrime(128, '\xFF');

/// Applies the attack to one message of `attacker`: the first of that type, after passing over `skip` of them.
void Arm(TlsRelay& relay, TlsRole attacker, HandshakeType target, const Attack& attack, int skip = 0) {
  relay.tamper = [=](TlsRole sender, Flight& flight) mutable {
    Flight changed;
    for (const TlsMessage& message : flight) {
      const bool hit = sender == attacker && message.Is(target) && skip-- == 0;
      for (const TlsMessage& next : hit ? attack(message) : Flight{message}) changed.push_back(next);
    }
    flight = changed;
  };
}

struct Row {
  const char* name;
  Setup setup;
  HandshakeType target;
  Attack attack;
  int code;
  int alert;
  /// A part of the victim's error text.
  const char* text;
  int skip = 0;
};

void CheckRefusal(TlsRelay& relay, TlsRole victimRole, int code, int alert, std::string_view text) {
  TlsEndpoint& victim = relay[victimRole];
  CAPTURE(victim.errorText);
  CHECK(victim.status.Code() == code);
  CHECK(relay.LastAlert(victimRole) == alert);
  CHECK(Contains(victim.errorText, text));
  CHECK(victim.received.empty());
  // The failure is final.
  CHECK(victim.Send("data").Code() == code);
  CHECK(victim.engine.SendAlert(AlertLevel::kWarning, Alert::kCloseNotify).Code() == code);
  CHECK(victim.outbox.empty());
}

void RunTable(TlsRole attacker, const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    CAPTURE(std::string_view(row.name));
    TlsRelay relay;
    Prepare(relay, row.setup);
    Arm(relay, attacker, row.target, row.attack, row.skip);
    relay.Connect();
    CheckRefusal(relay, PeerOf(attacker), row.code, row.alert, row.text);
    CHECK(relay[PeerOf(attacker)].completions == 0);
    if (attacker == kServer && !row.setup.resume) CHECK_FALSE(relay.client.engine.session.IsValid());
  }
}

TEST_CASE("the relay itself breaks no handshake, and what may be ignored is") {
  const Row rows[] = {
      {"nothing", kRsaMutual, kHelloRequest, kDrop},
      {"nothing, resumed", k13Resumed, kHelloRequest, kDrop},
      {"an unknown message", kEcdhe, kCertificate, Before(Message(HandshakeType{99}, "00"))},
      {"a HelloRequest in mid-handshake", kEcdhe, kCertificate, Before(Message(kHelloRequest, ""))},
      {"a warning", kEcdhe, kCertificate, Before(kWarning)},
      {"four warnings in a row, twice", kEcdhe, kCertificate,
       [](TlsMessage m) {
         Flight flight = WarningsBefore(4)(InEpochOf(m, Message(HandshakeType{99}, "00")));
         for (const TlsMessage& next : WarningsBefore(4)(m)) flight.push_back(next);
         return flight;
       }},
      {"user_canceled in TLS 1.3", k13, kCertificate, Before(Record(ContentType::kAlert, "015a"))},
      {"a ChangeCipherSpec for middleboxes", k13Retry, kServerHello, InTheClearBefore(kChangeCipher), 0, kNoAlert, "",
       1},
      {"a message cut inside its header", k13, kCertificate,
       [](TlsMessage m) {
         return Flight{{m.type, m.bytes.substr(0, 2), m.epoch}, {m.type, m.bytes.substr(2), m.epoch}};
       }},
  };
  for (const Row& row : rows) {
    CAPTURE(std::string_view(row.name));
    TlsRelay relay;
    Prepare(relay, row.setup);
    Arm(relay, kServer, row.target, row.attack, row.skip);
    relay.Connect();
    CHECK((relay.client.completions == 1 && relay.server.completions == 1));
  }
}

TEST_CASE("a hostile server, up to TLS 1.2") {
  constexpr Setup kBoth{kTls13Bits | kTls11Bits, "*", "RSA"};
  const auto signedWith = [](const char* scheme) { return Patch(-132, scheme); };
  // Records that carry nothing are no progress, so they do not end a row of warnings.
  const Attack warningsBetweenEmptyRecords = [](TlsMessage m) {
    Flight flight;
    for (int i = 0; i < 5; ++i) {
      flight.push_back(InEpochOf(m, kWarning));
      flight.push_back(InEpochOf(m, Record(ContentType::kHandshake, "")));
    }
    flight.push_back(m);
    return flight;
  };
  // clang-format off
  RunTable(kServer, {
    {"an anonymous suite", kEcdhe, kServerHello, SelectSuite(0x0034), -1, 47, "not offered"},
    {"an unknown suite", kEcdhe, kServerHello, SelectSuite(0x1234), -1, 47, "not offered"},
    {"a suite too new for the version", kEcdhe, kServerHello, SelectVersion(kTls11), -1, 47, "not offered"},
    {"compression", kEcdhe, kServerHello, EditServerHello([](auto& h) { h.compressionMethod = 1; }), -1, 47, "compression"},
    {"a version that is off", kEcdhe, kServerHello, SelectVersion(kTls10), 276, kNoAlert, "common algorithm"},
    {"TLS 1.3 unasked", kEcdhe, kServerHello, SetExtension(ExtensionType::kSupportedVersions, "0304"), 276, kNoAlert, "common algorithm"},
    {"TLS 1.2 when only its neighbours are on", kBoth, kServerHello, SetExtension(ExtensionType::kSupportedVersions, nullptr), 276, kNoAlert, "common algorithm"},
    {"a binding to an earlier handshake", kEcdhe, kServerHello, SetExtension(ExtensionType::kRenegotiationInfo, "01aa"), 286, 47, "EXT_RENEGOTIATION_INFO"},
    {"extended_master_secret with a body", kEcdhe, kServerHello, SetExtension(ExtensionType::kExtendedMasterSecret, "00"), -1, 50, "malformed"},
    {"two ServerHellos", kEcdhe, kServerHello, kRepeat, 276, 10, "ServerHello"},
    {"an extension twice", kEcdhe, kServerHello, EditHello(ReadServerHello, WriteServerHello, [](auto&, std::string& block) { block += Bytes("ff010001 00"); }), -1, 47, "twice"},
    {"a stray byte after the fixed fields", kRsa, kServerHello, kStrayByte, -1, 50, "malformed"},
    {"ALPN unasked", kEcdhe, kServerHello, SetExtension(ExtensionType::kAlpn, "0003 026832"), -1, 110, "Unsupported extension: 16"},
    {"an extension that was not offered", kEcdhe, kServerHello, SetExtension(ExtensionType{0xffaa}, ""), -1, 110, "Unsupported extension: 65450"},
    {"TLS 1.3's extension in a TLS 1.2 answer", kEcdhe, kServerHello, SetExtension(ExtensionType::kKeyShare, "001d 0001 00"), -1, 110, "Unsupported extension: 51"},

    {"no Certificate", kRsa, kCertificate, kDrop, 276, 10, "ServerHelloDone"},
    {"an empty Certificate", kEcdhe, kCertificate, Instead(Message(kCertificate, "000000")), 276, 10, "Certificate"},
    {"two Certificates", kEcdhe, kCertificate, kRepeat, 276, 10, "Certificate"},
    {"a list longer than its message", kEcdhe, kCertificate, Patch(0, "01"), -1, 50, "malformed"},
    {"no ServerKeyExchange", kEcdhe, kServerKeyExchange, kDrop, 276, 10, "ServerHelloDone"},
    {"two ServerKeyExchanges", kEcdhe, kServerKeyExchange, kRepeat, 276, 10, "ServerKeyExchange"},
    {"an export key for a full-strength suite", kRsa, kServerHelloDone, Before(Message(kServerKeyExchange, "000101 000103")), 276, 10, "ServerKeyExchange"},
    {"two ServerHelloDones", kRsa, kServerHelloDone, kRepeat, 276, 10, "ServerHelloDone"},
    {"a flipped signature", kEcdhe, kServerKeyExchange, kFlipLastBit, 276, 40, "Failed to verify key exchange signature"},
    {"another hash than was used", kEcdhe, kServerKeyExchange, signedWith("0201"), 276, 40, "key exchange signature"},

    {"an explicit curve", kEcdhe, kServerKeyExchange, Patch(0, "01"), 278, kNoAlert, "curve type"},
    {"an unknown curve", kEcdhe, kServerKeyExchange, Patch(1, "0016"), 278, kNoAlert, "curve"},
    {"a curve that was not offered", kEcdhe, kServerKeyExchange, Patch(1, "001d"), -1, 47, "curve that was not offered: 29"},
    {"a point off the curve", kEcdhe, kServerKeyExchange, Patch(5, "0000000000000000"), -1, 47, "invalid public key"},
    {"a short prime behind zeros", kDhe, kServerKeyExchange, DhParams(std::string(32, 0) + kPrime.substr(32), "\2"), 286, 47, "weak ephemeral"},
    {"a huge prime", kDhe, kServerKeyExchange, DhParams(std::string(1025, '\xFF'), "\2"), 278, kNoAlert, "8192"},
    {"the public value 1", kDhe, kServerKeyExchange, DhParams(kPrime, "\1"), -1, 47, "invalid public key"},
    {"the public value p - 1", kDhe, kServerKeyExchange, DhParams(kPrime, kPrime.substr(1) + '\xFE'), -1, 47, "invalid public key"},

    {"a ClientKeyExchange", kRsa, kChangeCipherSpec, Before(Message(kClientKeyExchange, "0001aa")), 276, 10, "ClientKeyExchange"},
    {"EncryptedExtensions", kRsa, kCertificate, Before(Message(kEncryptedExtensions, "0000")), 276, 10, "EncryptedExtensions"},
    {"an early ticket", kRsa, kCertificate, Before(kTicket), 276, 10, "NewSessionTicket"},
    {"two tickets", kRsa, kChangeCipherSpec, [](auto m) { return Flight{kTicket, kTicket, m}; }, 276, 10, "NewSessionTicket"},
    {"a ticket, and then a bad Finished", kRsa, kChangeCipherSpec, Before(kTicket), 286, 40, "Could not verify the Finished"},
    {"an early ChangeCipherSpec", kRsa, kServerHelloDone, Before(kChangeCipher), 276, 10, "ChangeCipherSpec"},
    {"a second ChangeCipherSpec", kRsa, kFinished, Before(kChangeCipher), 276, 10, "ChangeCipherSpec"},
    {"a ChangeCipherSpec of two bytes", kRsa, kChangeCipherSpec, Instead(Record(ContentType::kChangeCipherSpec, "0101")), 276, 10, "ChangeCipherSpec"},
    {"half a message before the keys change", kRsa, kChangeCipherSpec, Before(Record(ContentType::kHandshake, "1400")), 276, 10, "ChangeCipherSpec"},
    {"Finished without ChangeCipherSpec", kRsa, kChangeCipherSpec, Instead(Message(kFinished, "000000000000000000000000")), 276, 10, "Finished"},
    {"a flipped Finished", kRsa, kFinished, kFlipLastBit, 286, 40, "Could not verify the Finished message received"},
    {"an empty Finished", kRsa, kFinished, Instead(Message(kFinished, "")), 286, 40, "Could not verify the Finished"},
    {"a flipped Finished on resumption", kRsaResumed, kFinished, kFlipLastBit, 286, 40, "Could not verify the Finished"},

    {"data in the clear", kRsa, kServerHelloDone, Before(kData), 276, 10, "ApplicationData"},
    {"data before Finished", kRsa, kFinished, Before(kData), 276, 10, "ApplicationData"},
    {"close_notify", kRsa, kServerHelloDone, Before(Record(ContentType::kAlert, "0100")), 276, 0, "disconnected"},
    {"half an alert", kRsa, kServerHelloDone, Before(Record(ContentType::kAlert, "02")), -1, 50, "malformed"},
    {"an alert with a byte behind it", kRsa, kServerHelloDone, Before(Record(ContentType::kAlert, "012800")), -1, 50, "malformed"},
    {"a fatal alert behind a warning", kRsa, kServerHelloDone, Before(Record(ContentType::kAlert, "01280228")), -1, 50, "malformed"},
    {"a fatal alert", kRsa, kServerHelloDone, Before(Record(ContentType::kAlert, "0274")), 286, kNoAlert, "Received fatal alert: UNKOWN_ALERT"},
    {"five warnings in a row", kEcdhe, kCertificate, WarningsBefore(5), 276, 10, "too many warning alerts"},
    {"five warnings between empty records", kEcdhe, kCertificate, warningsBetweenEmptyRecords, 276, 10, "too many warning alerts"},
  });
  // clang-format on
}

TEST_CASE("a hostile server, in TLS 1.3") {
  const Attack inTheClear = [](TlsMessage m) { return Flight{{m.type, m.bytes}}; };
  const Attack withNextMessage = [](TlsMessage m) { return Flight{{m.type, m.bytes + Bytes("0800")}}; };
  const Attack otherId = EditServerHello([](ServerHelloMessage& hello) { hello.sessionId = hello.random; });
  const std::string zeroShare = "001d 0020" + std::string(64, '0');
  Setup kRetryNarrowed = k13Retry;
  kRetryNarrowed.clientGroups = "ecdhe_x25519,ecdhe_secp256r1";
  // clang-format off
  RunTable(kServer, {
    {"a pre-shared key that was not offered", k13, kServerHello, SetExtension(ExtensionType::kPreSharedKey, "0000"), -1, 110, "Unsupported extension: 41"},
    {"a second identity", k13Resumed, kServerHello, SetExtension(ExtensionType::kPreSharedKey, "0001"), -1, 47, "pre-shared key"},
    {"a suite with another hash than the ticket", k13Resumed, kServerHello, SelectSuite(0x1301), -1, 47, "pre-shared key"},
    {"no key share", k13Resumed, kServerHello, SetExtension(ExtensionType::kKeyShare, nullptr), -1, 47, "key shares"},
    {"a share of small order", k13, kServerHello, SetExtension(ExtensionType::kKeyShare, zeroShare.c_str()), -1, 47, "invalid public key"},
    {"another session id", k13, kServerHello, otherId, -1, 47, "session id"},
    {"an answer to what was not asked", k13, kServerHello, SetExtension(ExtensionType::kAlpn, "0003 026832"), -1, 110, "Unsupported extension: 16"},
    {"an answer in the wrong message", k13, kServerHello, SetExtension(ExtensionType::kSignatureAlgorithms, "0002 0403"), -1, 47, "Unsupported extension: 13"},
    {"a retry with an answer to what was not asked", k13Retry, kServerHello, SetExtension(ExtensionType::kAlpn, "0003 026832"), -1, 110, "Unsupported extension: 16"},
    {"a key share twice", k13, kServerHello, EditHello(ReadServerHello, WriteServerHello, [](auto& hello, std::string& block) { block += std::string(AsText(hello.extensions)); }), -1, 47, "twice"},
    {"an extension twice in EncryptedExtensions", k13, kEncryptedExtensions, Instead(Message(kEncryptedExtensions, "0008 00000000 00000000")), -1, 47, "twice"},
    {"a TLS 1.2 suite", k13Retry, kServerHello, SelectSuite(0xC02B), -1, 47, "not offered"},
    {"TLS 1.3 in the version field", k13, kServerHello, SelectVersion(kTls13), 276, kNoAlert, "common algorithm"},
    {"TLS 1.2 in supported_versions", k13Retry, kServerHello, SetExtension(ExtensionType::kSupportedVersions, "0303"), 276, kNoAlert, "common algorithm"},
    {"a retry for an unknown group", k13Retry, kServerHello, SetExtension(ExtensionType::kKeyShare, "0016"), -1, 50, "the selected groupid is: 22"},
    {"two retries", k13Retry, kServerHello, kRepeat, -1, 10, "second HelloRetryRequest"},
    {"a retry for a group that was not listed", kRetryNarrowed, kServerHello, SetExtension(ExtensionType::kKeyShare, "0019"), -1, 47, "group that was not offered: 25"},
    {"a retry for the share that was sent", k13Retry, kServerHello, SetExtension(ExtensionType::kKeyShare, "001d"), -1, 47, "key share that was sent"},
    {"a retry with an empty cookie", k13Retry, kServerHello, SetExtension(ExtensionType::kCookie, "0000"), -1, 50, "malformed"},
    {"a retry that asks for nothing", k13Retry, kServerHello, SetExtension(ExtensionType::kKeyShare, nullptr), -1, 47, "nothing new"},
    {"another suite after a retry", k13Retry, kServerHello, SelectSuite(0x1303), -1, 47, "contradicts", 1},
    {"another version after a retry", k13Retry, kServerHello, SetExtension(ExtensionType::kSupportedVersions, nullptr), -1, 47, "contradicts", 1},
    {"a message across the change of keys", k13, kServerHello, withNextMessage, 276, 10, "Handshake"},

    {"EncryptedExtensions in the clear", k13, kEncryptedExtensions, inTheClear, 276, 10, "Handshake"},
    {"no EncryptedExtensions", k13, kEncryptedExtensions, kDrop, 276, 10, "Certificate"},
    {"ALPN unasked", k13, kEncryptedExtensions, Instead(Message(kEncryptedExtensions, "0009 0010 0005 0003 026832")), -1, 110, "Unsupported extension: 16"},
    {"no Certificate", k13, kCertificate, kDrop, 276, 10, "CertificateVerify"},
    {"a Certificate with a request context", k13, kCertificate, kWithContext, -1, 47, "request context"},
    {"a CertificateRequest with a request context", k13Mutual, kCertificateRequest, kWithContext, -1, 47, "request context"},
    {"an empty Certificate", k13, kCertificate, Instead(Message(kCertificate, "00 000000")), 276, 10, "Certificate"},
    {"no CertificateVerify", k13, kCertificateVerify, kDrop, 276, 10, "Finished"},
    {"ServerHelloDone for CertificateVerify", k13, kCertificateVerify, Instead(Message(kServerHelloDone, "")), 276, 10, "ServerHelloDone"},
    {"a flipped CertificateVerify", k13, kCertificateVerify, kFlipLastBit, 276, kNoAlert, "Could not verify certificate verify signature"},
    {"a scheme that does not fit the key", k13, kCertificateVerify, Patch(0, "0808"), 276, kNoAlert, "certificate verify signature"},
    {"a flipped Finished", k13, kFinished, kFlipLastBit, 286, 40, "Could not verify the Finished"},
    {"an early ticket", k13, kFinished, Before(Message(kNewSessionTicket, "00001000 00000001 00 0001aa 0000")), 276, 10, "NewSessionTicket"},
    {"a HelloRequest", k13, kFinished, Before(Message(kHelloRequest, "")), 276, 10, "HelloRequest"},
    {"a protected ChangeCipherSpec", k13, kFinished, Before(kChangeCipher), 276, 10, "ChangeCipherSpec"},
    {"data before Finished", k13, kFinished, Before(kData), 276, 10, "ApplicationData"},
    {"a record of zeros", k13, kFinished, Before(Record(ContentType{0}, "0000")), 276, 10, "empty record"},
    {"a warning", k13, kCertificate, Before(kWarning), 286, kNoAlert, "Received fatal alert: HANDSHAKE_FAILURE"},
    {"user_canceled with a byte behind it", k13, kCertificate, Before(Record(ContentType::kAlert, "015a00")), -1, 50, "malformed"},
  });
  // clang-format on
}

TEST_CASE("a hostile client") {
  const Attack compressed = EditHello(ReadClientHello, WriteClientHello, [](ClientHelloMessage& hello, std::string&) {
    static constexpr uint8_t kDeflate[] = {1};
    hello.compressionMethods = kDeflate;
  });
  const char* twoIdentities = "000e 0001aa00000000 0001bb00000000 0002 01cc";
  const std::string share = "001d 0020" + std::string(64, '1');
  const std::string twoShares = "0048" + share + share;
  // clang-format off
  RunTable(kClient, {
    {"no ClientKeyExchange", kRsa, kClientKeyExchange, kDrop, 276, 10, "ChangeCipherSpec"},
    {"two ClientKeyExchanges", kRsa, kClientKeyExchange, kRepeat, 276, 10, "ClientKeyExchange"},
    {"a ClientKeyExchange after CertificateVerify", kRsaMutual, kChangeCipherSpec, Before(Message(kClientKeyExchange, "0001aa")), 276, 10, "ClientKeyExchange"},
    {"a ClientKeyExchange on resumption", kRsaResumed, kChangeCipherSpec, Before(Message(kClientKeyExchange, "0001aa")), 276, 10, "ClientKeyExchange"},
    {"an early ChangeCipherSpec", kRsa, kClientKeyExchange, Before(kChangeCipher), 276, 10, "ChangeCipherSpec"},
    {"no Certificate", kRsaMutual, kCertificate, kDrop, 276, 10, "ClientKeyExchange"},
    {"no CertificateVerify", kRsaMutual, kCertificateVerify, kDrop, 276, 10, "ChangeCipherSpec"},
    {"a flipped CertificateVerify", kRsaMutual, kCertificateVerify, kFlipLastBit, 276, kNoAlert, "certificate verify signature"},
    {"a flipped Finished", kRsa, kFinished, kFlipLastBit, 286, 40, "Could not verify the Finished"},
    {"an empty public value", kDhe, kClientKeyExchange, Instead(Message(kClientKeyExchange, "0000")), 276, 50, "didn't provide DH keys"},
    {"an empty point", kEcdhe, kClientKeyExchange, Instead(Message(kClientKeyExchange, "00")), 276, 50, "didn't provide DH keys"},
    {"the public value 1", kDhe, kClientKeyExchange, Instead(Message(kClientKeyExchange, "000101")), -1, 47, "invalid public key"},
    {"a ServerHelloDone", kRsa, kClientKeyExchange, Before(Message(kServerHelloDone, "")), 276, 10, "ServerHelloDone"},
    {"only compression", kRsa, kClientHello, compressed, 278, 40, "compression method"},
    {"a stray byte after the fixed fields", kRsa, kClientHello, kStrayByte, -1, 50, "malformed"},
    {"no curve for its only suite", kEcdhe, kClientHello, SetExtension(ExtensionType::kSupportedGroups, "0002 0016"), 278, 40, "cipher suite"},
    {"only schemes that fit no key of ours", kEcdhe, kClientHello, SetExtension(ExtensionType::kSignatureAlgorithms, "0006 0101 0a0a 0809"), -1, 40, "signature scheme"},
    {"a version below SSL 3.0", kRsa, kClientHello, LegacyVersion(0x0200), 278, 70, "SSL 2.0 not supported"},
    {"an empty Certificate", kRsaMutual, kCertificate, Instead(Message(kCertificate, "000000")), 276, 40, "did not send any certificates"},
    {"five warnings in a row", kRsa, kClientKeyExchange, WarningsBefore(5), 276, 10, "too many warning alerts"},

    {"an empty list of names", kEcdhe, kClientHello, SetExtension(ExtensionType::kServerName, "0000"), -1, 50, "ClientHello: 0"},
    {"an empty host name", kEcdhe, kClientHello, SetExtension(ExtensionType::kServerName, "0003 00 0000"), -1, 50, "ClientHello: 0"},
    {"a byte after the names", kEcdhe, kClientHello, SetExtension(ExtensionType::kServerName, "0008 00 0005 6c6f63616c 00"), -1, 50, "ClientHello: 0"},
    {"a NUL in the host name", kEcdhe, kClientHello, SetExtension(ExtensionType::kServerName, "0008 00 0005 6c6f00616c"), -1, 47, "ClientHello: 0"},
    {"a host name beyond ASCII", kEcdhe, kClientHello, SetExtension(ExtensionType::kServerName, "0007 00 0004 6c6fc3a9"), -1, 47, "ClientHello: 0"},
    {"a host name with DEL", kEcdhe, kClientHello, SetExtension(ExtensionType::kServerName, "0007 00 0004 6c6f7f61"), -1, 47, "ClientHello: 0"},
    {"two host names", kEcdhe, kClientHello, SetExtension(ExtensionType::kServerName, "0010 00 0005 6c6f63616c 00 0005 6c6f63616c"), -1, 47, "ClientHello: 0"},
    {"extended_master_secret with a body", kEcdhe, kClientHello, SetExtension(ExtensionType::kExtendedMasterSecret, "00"), -1, 50, "ClientHello: 23"},
    {"no point formats", kEcdhe, kClientHello, SetExtension(ExtensionType::kEcPointFormats, "00"), -1, 50, "ClientHello: 11"},
    {"compressed points only", kEcdhe, kClientHello, SetExtension(ExtensionType::kEcPointFormats, "0101"), -1, 47, "ClientHello: 11"},
    {"an empty list of schemes", kEcdhe, kClientHello, SetExtension(ExtensionType::kSignatureAlgorithms, "0000"), -1, 50, "ClientHello: 13"},
    {"an extension twice", kEcdhe, kClientHello, EditHello(ReadClientHello, WriteClientHello, [](auto&, std::string& block) { block += Bytes("ffaa0000 ffaa0000"); }), -1, 47, "ClientHello: 65450"},

    {"no Certificate", k13Mutual, kCertificate, kDrop, 276, 10, "CertificateVerify"},
    {"a Certificate with a request context", k13Mutual, kCertificate, kWithContext, -1, 47, "request context"},
    {"no CertificateVerify", k13Mutual, kCertificateVerify, kDrop, 276, 10, "Finished"},
    {"a flipped CertificateVerify", k13Mutual, kCertificateVerify, kFlipLastBit, 276, kNoAlert, "certificate verify signature"},
    {"EndOfEarlyData without early data", k13Mutual, kCertificate, Before(Message(kEndOfEarlyData, "")), 276, 10, "EndOfEarlyData"},
    {"data before Finished", k13, kFinished, Before(kData), 276, 10, "ApplicationData"},
    {"no share after a retry", k13Retry, kClientHello, SetExtension(ExtensionType::kKeyShare, "0000"), -1, 50, "no usable key share", 1},
    {"TLS 1.2 after a retry", k13Retry, kClientHello, SetExtension(ExtensionType::kSupportedVersions, nullptr), -1, 47, "contradicts", 1},
    {"no scheme for our key", k13Rsa, kClientHello, SetExtension(ExtensionType::kSignatureAlgorithms, "0004 0403 0401"), -1, 40, "signature scheme"},
    {"no key_share", k13, kClientHello, SetExtension(ExtensionType::kKeyShare, nullptr), -1, 109, "lacks the extension 51"},
    {"no supported_groups", k13, kClientHello, SetExtension(ExtensionType::kSupportedGroups, nullptr), -1, 109, "lacks the extension 10"},
    {"no signature_algorithms", k13, kClientHello, SetExtension(ExtensionType::kSignatureAlgorithms, nullptr), -1, 109, "lacks the extension 13"},
    {"no common group", k13, kClientHello, SetExtension(ExtensionType::kSupportedGroups, "0002 0016"), 278, 40, "Could not agree on a group"},
    {"more identities than binders", k13, kClientHello, SetExtension(ExtensionType::kPreSharedKey, twoIdentities), 276, 47, "Invalid Pre-Shared Key extension"},
    {"a pre-shared key before another extension", k13Resumed, kClientHello, EditHello(ReadClientHello, WriteClientHello, [](auto&, std::string& block) { block += Bytes("ffaa0000"); }), 276, 47, "Invalid Pre-Shared Key extension"},
    {"a pre-shared key without its modes", k13Resumed, kClientHello, SetExtension(ExtensionType::kPskKeyExchangeModes, nullptr), 276, 109, "psk_key_exchange_modes"},
    {"an empty Certificate", k13Mutual, kCertificate, Instead(Message(kCertificate, "00 000000")), 276, 116, "did not send any certificates"},
    {"a warning", k13, kFinished, Before(kWarning), 286, kNoAlert, "Received fatal alert: HANDSHAKE_FAILURE"},
    {"an empty list of versions", k13, kClientHello, SetExtension(ExtensionType::kSupportedVersions, "00"), -1, 50, "ClientHello: 43"},
    {"SSL 3.0 in a hello of TLS 1.3", k13, kClientHello, LegacyVersion(kSsl30), 278, 70, "names SSL 3.0"},
    {"an empty list of schemes", k13, kClientHello, SetExtension(ExtensionType::kSignatureAlgorithms, "0000"), -1, 50, "ClientHello: 13"},
    {"two shares of one group", k13, kClientHello, SetExtension(ExtensionType::kKeyShare, twoShares.c_str()), -1, 47, "ClientHello: 51"},
    {"a finite-field share shorter than its prime", k13, kClientHello, SetExtension(ExtensionType::kKeyShare, "0006 0100 0002 0102"), -1, 47, "ClientHello: 51"},
  });
  // clang-format on
}

TEST_CASE("a sound signature with a hash or a padding that is not allowed") {
  TlsRelay relay;
  std::string seen;
  const auto resign = [](TlsEndpoint& signer, ByteView content, uint16_t scheme, std::string_view hashName,
                         ByteStream& out) {
    ByteBuffer signature;
    Must(signer.engine.localCertificate.SignData(content, {.hashName = hashName, .usePss = IsPssScheme(scheme)},
                                                 signature));
    Must(WriteDigitallySigned({scheme, signature}, kTls12, out));
  };

  SUBCASE("in TLS 1.2, only a pair that the hello listed") {
    const struct {
      uint16_t scheme;
      const char* hashName;
      const char* listed;
      bool accepted;
    } rows[] = {
        {0x0101, "MD5", nullptr, false},         {0x0101, "MD5", "sha256-rsa,md5-rsa", true},
        {0x0201, "SHA1", "sha256-rsa", false},   {0x0201, "SHA1", "sha256-rsa,sha1-all", true},
        {0x0601, "SHA512", "sha256-rsa", false},
    };
    for (const auto& row : rows) {
      CAPTURE(&row - rows);
      TlsRelay fresh;
      Prepare(fresh, kEcdhe);
      if (row.listed != nullptr) Must(fresh.client.engine.settings.tls12SignatureAlgorithms.AssignString(row.listed));
      fresh.tamper = [&](TlsRole, Flight& flight) {
        for (TlsMessage& m : flight) {
          if (m.Is(kClientHello)) seen.clear();
          if (m.Is(kClientHello) || m.Is(kServerHello)) seen += AsText(m.Body().subspan(2, kHelloRandomLength));
          if (!m.Is(kServerKeyExchange)) continue;
          ByteStream body;
          Must(body.WriteBytes(m.Body().first(4 + m.Body()[3])));
          resign(fresh.server, AsBytes(seen + std::string(AsText(body.View()))), row.scheme, row.hashName, body);
          m = HandshakeMessage(kServerKeyExchange, body.View());
        }
      };
      fresh.Connect();
      if (row.accepted) {
        CHECK(fresh.client.Logged("ServerHelloDone message received"));
      } else {
        CheckRefusal(fresh, kClient, 276, 40, "Failed to verify key exchange signature");
        CHECK(fresh.client.Logged("not offered"));
      }
    }
  }
  SUBCASE("a client's CertificateVerify in TLS 1.2, only under a pair that our request listed") {
    const struct {
      uint16_t scheme;
      const char* hashName;
      bool accepted;
    } rows[] = {
        {0x0401, "SHA256", true},
        {0x0501, "SHA384", false},
        {0x0804, "SHA256", false},
        {0x0809, "SHA256", false},
    };
    for (const auto& row : rows) {
      CAPTURE(row.scheme);
      TlsRelay fresh;
      std::string transcript;
      Prepare(fresh, kRsaMutual);
      fresh.tamper = [&](TlsRole, Flight& flight) {
        for (TlsMessage& m : flight) {
          if (m.type != ContentType::kHandshake) continue;
          if (ByteStream body; m.Is(kCertificateVerify)) {
            resign(fresh.client, AsBytes(transcript), row.scheme, row.hashName, body);
            m = HandshakeMessage(kCertificateVerify, body.View(), m.epoch);
          }
          transcript += m.bytes;
        }
      };
      fresh.Connect();
      if (row.accepted) {
        CHECK(fresh.server.completions == 1);
      } else {
        CheckRefusal(fresh, kServer, 276, kNoAlert, "Could not verify certificate verify signature");
      }
    }
  }
  SUBCASE("PKCS #1 v1.5 in TLS 1.3") {
    Prepare(relay, k13Rsa);
    relay.tamper = [&](TlsRole, Flight& flight) {
      for (TlsMessage& m : flight) {
        if (ByteBuffer content; m.Is(kCertificateVerify)) {
          ByteStream body;
          Must(Tls13SignedContent(TlsHash::kSha384, kServer, AsBytes(seen), content));
          resign(relay.server, content, 0x0401, "SHA256", body);
          m = HandshakeMessage(kCertificateVerify, body.View(), m.epoch);
        }
        seen += m.bytes;
      }
    };
    relay.Connect();
    CheckRefusal(relay, kClient, 276, kNoAlert, "Could not verify certificate verify signature");
  }
}

TEST_CASE("our TLS 1.3 CertificateRequest lists only the schemes that we then accept") {
  TlsRelay relay;
  Prepare(relay, {kTls13Bits, "*", "RSA", true});
  CodeList listed;
  relay.tamper = [&](TlsRole sender, Flight& flight) {
    for (const TlsMessage& m : flight) {
      CertificateRequestMessage request;
      if (sender == kServer && m.Is(kCertificateRequest) && ReadCertificateRequest13(m.Body(), request).Ok()) {
        Must(ReadCodeList(FindExtension(request.extensions, ExtensionType::kSignatureAlgorithms).value(), listed));
      }
    }
  };
  relay.Connect();
  CHECK((relay.client.completions == 1 && relay.server.completions == 1));
  REQUIRE_FALSE(listed.IsEmpty());
  for (const uint16_t scheme : listed)
    CHECK_MESSAGE(SignatureSchemeName(scheme).find("pkcs1") == std::string_view::npos, scheme);
}

TEST_CASE("a server chooses one of the application protocols that were offered, or none") {
  const auto answer = [](bool tls13, const char* bodyHex) -> Attack {
    if (!tls13) return SetExtension(ExtensionType::kAlpn, bodyHex);
    return [=](TlsMessage m) {
      ByteStream body;
      Must(body.WriteVector16(AsBytes(WithExtension({}, ExtensionType::kAlpn, bodyHex))));
      return Flight{HandshakeMessage(kEncryptedExtensions, body.View(), m.epoch)};
    };
  };
  const struct {
    const char* offered;
    const char* answer;
    const char* refusal;
    int alert = 47;
  } rows[] = {
      {"http/1.1", "0003 026832", "not offered"},
      {"http/1.1, h2", "000c 026832 08687474702f312e31", "not offered"},
      {"http/1.1", "0000", "not offered"},
      {"", "0003 026832", "Unsupported extension: 16", 110},
      // The relay's edit spoils the transcript, so only the choice itself goes through.
      {"http/1.1, h2", "0003 026832", nullptr},
  };
  for (const bool tls13 : {false, true}) {
    for (const auto& row : rows) {
      CAPTURE(tls13);
      CAPTURE(std::string_view(row.answer));
      TlsRelay relay;
      Prepare(relay, tls13 ? k13 : kEcdhe);
      Must(relay.client.engine.settings.alpnText.AssignString(row.offered));
      Arm(relay, kServer, tls13 ? kEncryptedExtensions : kServerHello, answer(tls13, row.answer));
      relay.Connect();
      if (row.refusal != nullptr) {
        CheckRefusal(relay, kClient, -1, row.alert, row.refusal);
      } else {
        CHECK(relay.client.engine.NegotiatedProtocol() == "h2");
        CHECK(relay.LastAlert(kClient) != 47);
      }
    }
  }
}

TEST_CASE("a server cannot resume a session that the hello did not offer") {
  TlsRelay relay;
  Prepare(relay, kRsaResumed);
  const ByteBuffer id = BufferOf(relay.client.engine.session.sessionId);
  Must(relay.client.engine.settings.serverName.AssignString("victim"));
  // With the name that the session was made for, or the server would not resume it.
  Arm(relay, kClient, kClientHello,
      EditHello(ReadClientHello, WriteClientHello, [&](ClientHelloMessage& hello, auto& block) {
        hello.sessionId = id;
        block = ReplacedExtension(hello.extensions, ExtensionType::kServerName, "000c 00 0009 6c6f63616c686f7374");
      }));
  relay.Connect();
  CHECK(relay.server.engine.IsResumed());
  CheckRefusal(relay, kClient, 276, 10, "ChangeCipherSpec");
}

TEST_CASE("a server cannot resume a session on other terms than it was made on") {
  constexpr Setup kResumed{
      .versions = kTls12Bits | kTls10Bits,
      .suites = "TLS_RSA_WITH_AES_128_CBC_SHA;TLS_RSA_WITH_RC4_128_MD5",
      .serverKey = "RSA",
      .resume = true,
  };
  // clang-format off
  RunTable(kServer, {
    {"another version", kResumed, kServerHello, SelectVersion(kTls10), -1, 47, "other terms"},
    {"another suite", kResumed, kServerHello, SelectSuite(0x0004), -1, 47, "other terms"},
    {"no extended master secret", kResumed, kServerHello, SetExtension(ExtensionType::kExtendedMasterSecret, nullptr), -1, 47, "other terms"},
  });
  // clang-format on
}

TEST_CASE("an anonymous session does not stand in for a certificate once anonymous suites are off") {
  TlsRelay relay;
  Prepare(relay, kRsa);
  for (TlsEndpoint* side : {&relay.client, &relay.server}) {
    Must(side->engine.settings.SetEnabledCipherSuites("TLS_ECDH_ANON_WITH_AES_128_CBC_SHA"));
  }
  relay.Connect();
  TlsSecurityParams stolen{.version = kTls12, .suite = FindCipherSuiteByName(kRsa.suites)};
  Must(stolen.masterSecret.Assign(relay.client.engine.session.masterSecret));
  Must(relay.client.engine.settings.SetEnabledCipherSuites(kRsa.suites));
  relay.client.acceptsAnyCertificate = false;

  // The stranger of the first connection answers the next hello by itself.
  relay.tamper = [&](TlsRole sender, Flight& flight) {
    if (!flight[0].Is(kClientHello)) return;
    const TlsMessage offer = std::exchange(flight, {})[0];
    ClientHelloMessage hello;
    ByteStream body;
    ByteBuffer verifyData;
    Must(ReadClientHello(offer.Body(), hello));
    Must(WriteServerHello({kTls12, hello.random, hello.sessionId, stolen.suite->code, 0, FromHex("0017 0000")}, body));
    const TlsMessage answer = HandshakeMessage(kServerHello, body.View());
    Must(ComputeVerifyData(stolen, kServer, AsBytes(offer.bytes + answer.bytes), verifyData));
    relay.Inject(PeerOf(sender), {answer, kChangeCipher, HandshakeMessage(kFinished, verifyData, 1)});
  };
  relay.Connect();
  CHECK(relay.client.completions == 0);
  CheckRefusal(relay, kClient, -1, 47, "other terms");
}

TEST_CASE("in SSL 3.0 the encrypted pre-master secret has no length field, and names the version that was offered") {
  TlsRelay relay;
  Prepare(relay, {kSsl30Bits | kTls12Bits | kTls13Bits, kRsa.suites, "RSA"});
  relay.server.engine.settings.protocolMask = kTls12Bits;
  ByteBuffer secret;
  relay.tamper = [&](TlsRole, Flight& flight) {
    if (flight[0].Is(kServerHello)) flight[0] = SelectVersion(kSsl30)(flight[0])[0];
    if (flight[0].Is(kClientKeyExchange))
      CHECK_OK(relay.server.engine.localCertificate.RsaDecrypt(flight[0].Body(), secret));
  };
  relay.Connect();
  CHECK((secret.Length() == kMasterSecretLength && secret.StartsWith("\3\3")));
}

TEST_CASE("after the handshake, a forged record ends the connection and nothing behind it is delivered") {
  const auto corrupted = [](std::function<void(std::string&)> corrupt, int epoch) {
    return TlsMessage{kData.type, kData.bytes, epoch, corrupt};
  };
  const auto flip = [](int fromEnd) { return [=](std::string& wire) { wire[wire.size() - fromEnd] ^= 0x40; }; };
  const auto cutTo = [](char length) {
    return [=](std::string& wire) { wire = wire.substr(0, 4) + length + wire.substr(kRecordHeaderLength, length); };
  };
  const struct {
    Setup setup;
    TlsMessage forged;
    int code;
    int alert;
    const char* text;
  } rows[] = {
      {kRsa, corrupted(flip(17), 1), 286, 20, "Invalid padding found in encrypted packet"},
      {kRsa, corrupted(flip(48), 1), 286, 20, "Invalid MAC found in encrypted packet"},
      {kRsa, corrupted(cutTo(32), 1), 286, 20, "Invalid padding"},
      {kRsa, corrupted(cutTo(47), 1), 286, 20, "Invalid padding"},
      {kEcdhe, corrupted(flip(1), 1), kTagMismatch.Code(), 20, "AEAD decrypt failed."},
      {kEcdhe, corrupted(cutTo(23), 1), 286, 50, "AEAD encrypted packet is too short."},
      {k13, corrupted(flip(1), 2), kTagMismatch.Code(), 20, "AEAD decrypt failed."},
      {k13, corrupted(cutTo(16), 2), 286, 50, "AEAD encrypted packet is too short."},
      {k13, Record(ContentType::kAlert, "0100"), 276, 10, "Alert"},
      {k13, Message(kNewSessionTicket, "00001000 00000001 00 0001aa 0000"), 276, 10, "Handshake"},
      {k13, kChangeCipher, 276, 10, "ChangeCipherSpec"},
      {k13, HandshakeMessage(kNewSessionTicket, FromHex("00001000 00000001 00 0000 0000"), 2), -1, 50, "malformed"},
  };
  for (const auto& row : rows) {
    CAPTURE(&row - rows);
    TlsRelay relay;
    Prepare(relay, row.setup);
    relay.Connect();
    relay.Inject(kServer, {row.forged, {kData.type, kData.bytes, row.setup.versions == kTls13Bits ? 2 : 1}});
    // Windows has a code of its own for a bad tag.
    const bool isBadTag = row.code == kTagMismatch.Code() && relay.client.status.Failed();
    CheckRefusal(relay, kClient, isBadTag ? relay.client.status.Code() : row.code, row.alert, row.text);
  }
}

TEST_CASE("a renegotiation is bound to the handshake before it") {
  TlsRelay relay;
  Prepare(relay, kRsa);
  const auto renegotiate = [&] { relay.Inject(kServer, {HandshakeMessage(kHelloRequest, {}, 1)}); };

  SUBCASE("it completes, holds data back meanwhile, and reports no second connection") {
    relay.Connect();
    relay.tamper = [&](TlsRole sender, Flight&) {
      if (sender == kClient) CHECK(relay.client.Send("data") == kTlsWouldBlock);
    };
    renegotiate();
    relay.tamper = nullptr;
    CHECK_OK(relay.client.Send("after"));
    relay.Run();
    CHECK(relay.server.received == "after");
    for (const TlsEndpoint* side : {&relay.client, &relay.server}) {
      CHECK((side->completions == 1 && side->renegotiations == 1));
    }
  }
  SUBCASE("a missing or wrong binding, from either side") {
    for (const TlsRole attacker : {kClient, kServer}) {
      for (const char* body : {static_cast<const char*>(nullptr), "00", "0c 000000000000000000000000"}) {
        relay.Connect();
        Arm(relay, attacker, attacker == kClient ? kClientHello : kServerHello,
            SetExtension(ExtensionType::kRenegotiationInfo, body));
        renegotiate();
        CheckRefusal(relay, PeerOf(attacker), 286, 47, "Invalid EXT_RENEGOTIATION_INFO");
      }
    }
  }
  SUBCASE("the signalling suite") {
    relay.Connect();
    Arm(relay, kClient, kClientHello, EditHello(ReadClientHello, WriteClientHello, [](auto& hello, auto&) {
          Must(hello.cipherSuites.Append(kEmptyRenegotiationInfoScsv));
        }));
    renegotiate();
    CheckRefusal(relay, kServer, 286, 47, "Invalid EXT_RENEGOTIATION_INFO");
  }
  SUBCASE("a client that will not renegotiate still says that it knows how, and declines") {
    relay.client.engine.settings.allowRenegotiation = false;
    bool signalled = false;
    relay.tamper = [&](TlsRole sender, Flight& flight) {
      ClientHelloMessage hello;
      if (sender == kClient && flight[0].Is(kClientHello) && ReadClientHello(flight[0].Body(), hello).Ok()) {
        signalled = FindExtension(hello.extensions, ExtensionType::kRenegotiationInfo).has_value() ||
                    hello.cipherSuites.Contains(kEmptyRenegotiationInfoScsv);
      }
    };
    relay.Connect();
    CHECK(signalled);
    renegotiate();
    CHECK(relay.LastAlert(kClient) == 100);
    for (const TlsRole role : {kClient, kServer}) CHECK_OK(relay[role].Send("still here"));

    // The hello in the form of SSL 2.0 can only name the signalling suite, in three bytes.
    TlsEndpoint ssl2Form(kClient);
    ssl2Form.engine.settings.protocolMask = kSsl30Bits | kTls12Bits;
    ssl2Form.engine.settings.allowRenegotiation = false;
    ssl2Form.Start();
    const std::string specs = ssl2Form.outbox.substr(11, LoadBE(AsBytes(ssl2Form.outbox).subspan(5, 2)));
    bool named = false;
    for (size_t at = 0; at + 3 <= specs.size(); at += 3) named = named || specs.substr(at, 3) == Bytes("0000ff");
    CHECK(named);
  }
}

TEST_CASE("whatever is wrong with an RSA pre-master secret, the client sees the same") {
  const std::string sound = Bytes("0303") + std::string(46, 'x');
  const std::pair<std::string, bool> secrets[] = {{sound, false},
                                                  {Bytes("0301") + sound.substr(2), true},
                                                  {sound + 'x', true},
                                                  {sound.substr(0, 47), true},
                                                  {"", true}};
  for (const auto& [secret, replaced] : secrets) {
    TlsRelay relay;
    Prepare(relay, kRsa);
    ByteBuffer encrypted = BufferOf(std::string(128, '\1'));
    if (!secret.empty()) {
      encrypted.Clear();
      Must(EncryptPreMaster({}, relay.server.engine.localCertificate, AsBytes(secret), encrypted));
    }
    ByteStream body;
    Must(body.WriteVector16(encrypted));
    Arm(relay, kClient, kClientKeyExchange, Instead(HandshakeMessage(kClientKeyExchange, body.View())));
    relay.Connect();
    CheckRefusal(relay, kServer, 286, 40, "Could not verify the Finished");
    CHECK(relay.server.rawSends == 2);
    CHECK(relay.server.Logged("Failed to decrypt Client RSA pre-master-secret") == replaced);
  }
}

TEST_CASE("a flipped binder or ticket means a full handshake") {
  for (const bool flipBinder : {true, false}) {
    TlsRelay relay;
    Prepare(relay, k13Resumed);
    if (flipBinder) {
      Arm(relay, kClient, kClientHello, kFlipLastBit);
    } else {
      relay.client.engine.session.ticket.MutableView().back() ^= 1;
    }
    relay.Connect();
    CHECK_FALSE(relay.server.engine.IsResumed());
    CHECK(relay.server.Logged("Certificate sent to peer"));
  }
}

TEST_CASE("early data is taken, or passed over, only up to its limit") {
  for (const bool accepted : {true, false}) {
    for (const size_t length : {10, 11}) {
      CAPTURE(accepted);
      CAPTURE(length);
      TlsRelay relay;
      relay.server.engine.settings.maxEarlyDataSize = 10;
      Prepare(relay, k13Resumed);
      const TlsSession& session = relay.client.engine.session;
      Arm(relay, kClient, kClientHello, [&](TlsMessage m) {
        m = EditHello(ReadClientHello, WriteClientHello,
                      [](auto&, std::string& extensions) { extensions.insert(0, Bytes("002a 0000")); })(m)[0];
        if (!accepted) return Flight{m, {kData.type, std::string(length + 1 + kAeadTagLength, 'x')}};
        Rebind(m, session);
        return Flight{m, {kData.type, std::string(length, 'x'), kEarlyEpoch}};
      });
      // The client knows nothing of our edit, so only the server's first steps count.
      const auto armed = relay.tamper;
      relay.tamper = [&](TlsRole sender, Flight& flight) {
        sender == kClient ? armed(sender, flight) : flight.clear();
      };
      relay.Connect();
      CHECK(relay.server.status.Ok() == (length == 10));
      CHECK(relay.server.received.size() == (accepted && length == 10 ? 10 : 0));
    }
  }
}

/// Runs the first steps of a handshake whose ClientHello is changed, and gives the server's first answer to it.
Flight ServerAnswer(TlsRelay& relay, const Attack& attack) {
  Flight answer;
  relay.tamper = [&](TlsRole sender, Flight& flight) {
    if (sender == kClient && flight[0].Is(kClientHello)) flight = attack(flight[0]);
    if (sender == kServer && answer.empty()) answer = flight;
    // The client knows nothing of the edit, so what it does next tells nothing.
    if (sender == kServer) flight.clear();
  };
  relay.Connect();
  return answer;
}

/// The scheme of the signature in the server's first flight, after checking it under the server's certificate; 0 when
/// the flight carries none.
uint16_t CheckServerSignature(const TlsRelay& relay, std::string transcript, const Flight& answer) {
  const Certificate& ours = relay.server.engine.localCertificate;
  for (const TlsMessage& m : answer) {
    if (m.type != ContentType::kHandshake) continue;
    DigitallySigned signature;
    ByteBuffer content;
    if (m.Is(kCertificateVerify)) {
      Must(ReadDigitallySigned(m.Body(), kTls13, signature));
      Must(Tls13SignedContent(TlsHash::kSha256, kServer, AsBytes(transcript), content));
    } else if (m.Is(kServerKeyExchange)) {
      // The parameters end where the signature begins: after p, g and Ys, or after the curve and the point.
      ServerHelloMessage hello;
      Must(ReadServerHello(answer[0].Body(), hello));
      ByteReader in(m.Body());
      ByteView skipped;
      if (FindCipherSuiteByCode(hello.cipherSuite)->IsEcdhe()) {
        Must(in.Skip(3));
        Must(in.ReadVector8(skipped));
      } else {
        for (int i = 0; i < 3; ++i) Must(in.ReadVector16(skipped));
      }
      Must(ReadDigitallySigned(in.Rest(), kTls12, signature));
      Must(content.AssignAll({AsBytes(transcript).subspan(kHandshakeHeaderLength + 2, kHelloRandomLength),
                              answer[0].Body().subspan(2, kHelloRandomLength), m.Body().first(in.Position())}));
    } else {
      transcript += m.bytes;
      continue;
    }
    CHECK_OK(ours.VerifySignature(signature.signature, content,
                                  ResolveScheme(signature.scheme, DescribeKey(ours), TlsHash::kSha256)));
    return signature.scheme;
  }
  return 0;
}

TEST_CASE("a TLS 1.2 server signs with the first of the client's schemes that fits its key and its own list") {
  constexpr const char* kEcdsa = "TLS_ECDHE_ECDSA_WITH_AES_128_GCM_SHA256";
  const struct {
    const char* key;
    const char* suite;
    const char* schemes;
    const char* ours;
    uint16_t expected;
  } rows[] = {
      {"RSA", kEcdhe.suites, "0004 0403 0601", nullptr, 0x0601},
      {"RSA", kEcdhe.suites, "0002 0804", nullptr, 0x0804},
      // A key of 1024 bits has no room for PSS with SHA-512.
      {"RSA", kEcdhe.suites, "0004 0806 0805", nullptr, 0x0805},
      {"RSA", kEcdhe.suites, "0004 0101 0201", nullptr, 0x0201},
      {"RSA", kEcdhe.suites, nullptr, nullptr, 0x0201},
      {"RSA", kEcdhe.suites, "0004 0601 0401", "sha256-rsa,sha1-rsa", 0x0401},
      {"RSA", kDhe.suites, "0004 0202 0501", nullptr, 0x0501},
      {"ECDSA_P256", kEcdsa, "0006 0401 0202 0503", nullptr, 0x0503},
      {"ECDSA_P256", kEcdsa, nullptr, nullptr, 0x0203},
      {"Ed25519", kEcdsa, "0004 0808 0807", nullptr, 0x0807},
  };
  for (const auto& row : rows) {
    CAPTURE(std::string_view(row.key));
    CAPTURE(row.expected);
    TlsRelay relay;
    Prepare(relay, {kTls12Bits, row.suite, row.key});
    if (row.ours != nullptr) Must(relay.server.engine.settings.tls12SignatureAlgorithms.AssignString(row.ours));
    std::string hello;
    const Flight answer = ServerAnswer(relay, [&](TlsMessage m) {
      m = SetExtension(ExtensionType::kSignatureAlgorithms, row.schemes)(m)[0];
      hello = m.bytes;
      return Flight{m};
    });
    REQUIRE(answer.size() > 2);
    REQUIRE(answer[2].Is(kServerKeyExchange));
    CHECK(CheckServerSignature(relay, hello, answer) == row.expected);
  }
}

TEST_CASE("a server signs with a scheme that both its key and the client allow, and else refuses the hello") {
  constexpr Setup k13Only{kTls13Bits, "TLS_AES_128_GCM_SHA256", nullptr};
  constexpr Setup kEcdheBoth{kTls12Bits,
                             "TLS_ECDHE_RSA_WITH_AES_128_GCM_SHA256;TLS_ECDHE_ECDSA_WITH_AES_128_GCM_SHA256", nullptr};
  constexpr Setup kEcdhe11{kTls11Bits, kEcdheBoth.suites, nullptr};
  constexpr Setup kRsaOnly{kTls12Bits, kRsa.suites, nullptr};
  constexpr const char* kAlone = "RSA, without its private key";
  constexpr uint16_t kRefused = 0xFFFF;
  constexpr uint16_t kUnsigned = 0;
  const struct {
    Setup setup;
    const char* key;
    const char* schemes;
    uint16_t expected;
  } rows[] = {
      // rsa_pss_rsae_* is for an rsaEncryption key, rsa_pss_pss_* for an RSASSA-PSS one, and parameters in its
      // certificate bind the latter to their hash.
      {k13Only, "RSA", "0004 0809 0804", 0x0804},
      {k13Only, "RSA", "0002 0809", kRefused},
      {k13Only, "RSA-PSS", "0006 0804 0401 0809", 0x0809},
      {k13Only, "RSA-PSS", "0004 0804 0401", kRefused},
      {k13Only, "RSA-PSS-SHA384", "0006 0809 0805 080a", 0x080a},
      {k13Only, "RSA-PSS-SHA384", "0004 0809 0805", kRefused},
      {k13Only, "ECDSA_P256", "0006 0809 0503 0403", 0x0403},
      {k13Only, kAlone, "0002 0804", kRefused},
      {kEcdheBoth, "RSA", "0004 0809 0804", 0x0804},
      {kEcdheBoth, "RSA-PSS", "0006 0401 0804 0809", 0x0809},
      {kEcdheBoth, "RSA-PSS", "0004 0401 0804", kRefused},
      {kEcdheBoth, "RSA-PSS", nullptr, kRefused},
      {kEcdheBoth, "RSA-PSS-SHA384", "0004 0809 080a", 0x080a},
      {kEcdheBoth, "ECDSA_P256", "0004 0809 0403", 0x0403},
      {kEcdheBoth, kAlone, "0002 0401", kRefused},
      // Below TLS 1.2 RSA signs with PKCS #1 v1.5 alone.
      {kEcdhe11, "RSA-PSS", "0002 0809", kRefused},
      // Only an rsaEncryption key takes an encrypted pre-master secret.
      {kRsaOnly, "RSA", "0002 0401", kUnsigned},
      {kRsaOnly, "RSA-PSS", "0002 0809", kRefused},
      {kRsaOnly, kAlone, "0002 0401", kRefused},
  };
  for (const auto& row : rows) {
    CAPTURE(std::string_view(row.key));
    CAPTURE(row.setup.versions);
    CAPTURE(std::string_view(row.setup.suites));
    CAPTURE(std::string_view(row.schemes != nullptr ? row.schemes : "none"));
    TlsRelay relay;
    const bool alone = std::string_view(row.key) == kAlone;
    Setup setup = row.setup;
    setup.serverKey = alone ? "RSA" : row.key;
    Prepare(relay, setup);
    if (Certificate& ours = relay.server.engine.localCertificate; alone) {
      ByteBuffer der;
      Must(der.Assign(ours.GetEncoded()));
      Must(ours.LoadEncoded(der));
    }
    std::string hello;
    const Flight answer = ServerAnswer(relay, [&](TlsMessage m) {
      m = SetExtension(ExtensionType::kSignatureAlgorithms, row.schemes)(m)[0];
      hello = m.bytes;
      return Flight{m};
    });
    REQUIRE_FALSE(answer.empty());
    if (row.expected == kRefused) {
      CHECK(relay.LastAlert(kServer) == static_cast<int>(Alert::kHandshakeFailure));
      CHECK_FALSE(answer[0].Is(kServerHello));
      CHECK(relay.server.status.Failed());
      CHECK(relay.server.Logged("The certificate has no private key.") == alone);
      continue;
    }
    CHECK(relay.LastAlert(kServer) == kNoAlert);
    REQUIRE(answer[0].Is(kServerHello));
    CHECK(CheckServerSignature(relay, hello, answer) == row.expected);
    CHECK(std::any_of(answer.begin(), answer.end(),
                      [](const TlsMessage& m) { return m.Is(kFinished) || m.Is(kServerHelloDone); }));
  }
}

TEST_CASE("a TLS 1.2 server answers ec_point_formats only when it was asked") {
  for (const bool asked : {true, false}) {
    TlsRelay relay;
    Prepare(relay, kEcdhe);
    const Flight answer = ServerAnswer(relay, SetExtension(ExtensionType::kEcPointFormats, asked ? "0100" : nullptr));
    ServerHelloMessage hello;
    REQUIRE_OK(ReadServerHello(answer.at(0).Body(), hello));
    CHECK(FindExtension(hello.extensions, ExtensionType::kEcPointFormats).has_value() == asked);
  }
}

TEST_CASE("in TLS 1.3 a server follows its first message with a ChangeCipherSpec when the client sent a session id") {
  for (const bool retry : {false, true}) {
    for (const bool withId : {false, true}) {
      CAPTURE(retry);
      CAPTURE(withId);
      TlsRelay relay;
      Prepare(relay, kEcdhe);
      // A session of TLS 1.2, whose id the next hello carries.
      if (withId) relay.Connect();
      relay.client.engine.settings.protocolMask = relay.server.engine.settings.protocolMask = kTls13Bits | kTls12Bits;
      if (retry) Must(relay.server.engine.settings.tls13SupportedGroups.AssignString("ecdhe_secp256r1"));
      std::string order;
      relay.tamper = [&](TlsRole sender, Flight& flight) {
        for (const TlsMessage& m : flight) {
          if (sender == kServer)
            order += m.type == ContentType::kChangeCipherSpec ? "C" : (m.Is(kServerHello) ? "S" : "");
        }
      };
      relay.Connect();
      CHECK((relay.client.completions == 1 && relay.server.completions == 1));
      CHECK(order == (retry ? (withId ? "SCS" : "SS") : (withId ? "SC" : "S")));
    }
  }
}

TEST_CASE("a server resumes only under the same server_name, and in TLS 1.3 only with a fresh key exchange") {
  const char* localhost = "000c 00 0009 6c6f63616c686f7374";
  const char* other = "0008 00 0005 6f74686572";
  const struct {
    const char* name;
    Setup setup;
    ExtensionType type;
    const char* body;
    bool resumed;
  } rows[] = {
      {"the same name", kRsaResumed, ExtensionType::kServerName, localhost, true},
      {"another name", kRsaResumed, ExtensionType::kServerName, other, false},
      {"no name", kRsaResumed, ExtensionType::kServerName, nullptr, false},
      {"the same name", k13Resumed, ExtensionType::kServerName, localhost, true},
      {"another name", k13Resumed, ExtensionType::kServerName, other, false},
      {"no name", k13Resumed, ExtensionType::kServerName, nullptr, false},
      {"both modes", k13Resumed, ExtensionType::kPskKeyExchangeModes, "020001", true},
      {"psk_ke only", k13Resumed, ExtensionType::kPskKeyExchangeModes, "0100", false},
  };
  for (const auto& row : rows) {
    CAPTURE(std::string_view(row.name));
    TlsRelay relay;
    Prepare(relay, row.setup);
    const TlsSession& session = relay.client.engine.session;
    ServerAnswer(relay, [&](TlsMessage m) {
      m = EditHello(ReadClientHello, WriteClientHello, [&](ClientHelloMessage& hello, std::string& block) {
        block = ReplacedExtension(hello.extensions, row.type, row.body);
      })(m)[0];
      if (session.IsTls13()) Rebind(m, session);
      return Flight{m};
    });
    CHECK(relay.server.status.Ok());
    CHECK(relay.server.engine.IsResumed() == row.resumed);
  }
}

TEST_CASE("a server hashes the hello once for all the binders that it checks, and resumes with the first that fits") {
  constexpr size_t kCopies = 64;
  TlsRelay relay;
  Prepare(relay, k13Resumed);
  const TlsSession& session = relay.client.engine.session;
  // All but the last two copies of the ticket keep their binder of zeros.
  const std::string offerHex = ToHex(RepeatedTicketOffer(session.ticket, kCopies, kBinderLength));

  size_t helloLength = 0;
  const ScopedHashedBytes hashed;
  const Flight answer = ServerAnswer(relay, [&](TlsMessage m) {
    m = SetExtension(ExtensionType::kPreSharedKey, offerHex.c_str())(m)[0];
    const std::string binder = BinderFor(m, session, kCopies);
    for (const size_t fromEnd : {kBinderLength, 2 * kBinderLength + 1}) {
      m.bytes.replace(m.bytes.size() - fromEnd, kBinderLength, binder);
    }
    helloLength = m.bytes.size();
    return Flight{m};
  });
  ServerHelloMessage hello;
  REQUIRE_OK(ReadServerHello(answer.at(0).Body(), hello));
  ByteReader selected(FindExtension(hello.extensions, ExtensionType::kPreSharedKey).value());
  uint16_t index = 0;
  REQUIRE_OK(selected.ReadUInt16(index));
  CHECK(index == kCopies - 2);
  CHECK(relay.server.engine.IsResumed());
  // The key schedule goes over the transcript a few times for its secrets; once for each binder would be 64 times.
  if (kHasPlatformProvider) {
    CHECK(hashed.Count() > helloLength);
    CHECK(hashed.Count() < helloLength * kCopies / 4);
  }
}

/// Applies `edit` to the extension block of a hello, an EncryptedExtensions, a CertificateRequest, a NewSessionTicket
/// or the first entry of a Certificate, all of TLS 1.3 but the hellos.
Attack EditBlock(std::function<void(std::string& block)> edit) {
  return [=](TlsMessage m) {
    const HandshakeType type{static_cast<uint8_t>(m.bytes[0])};
    const auto inBlock = [=](auto&, std::string& block) { edit(block); };
    if (type == kClientHello) return EditHello(ReadClientHello, WriteClientHello, inBlock)(m);
    if (type == kServerHello) return EditHello(ReadServerHello, WriteServerHello, inBlock)(m);
    if (type == kCertificateRequest) return EditHello(ReadCertificateRequest13, WriteCertificateRequest13, inBlock)(m);
    if (type == kNewSessionTicket) return EditHello(ReadNewSessionTicket13, WriteNewSessionTicket13, inBlock)(m);
    ByteStream body;
    std::string block;
    if (type == kEncryptedExtensions) {
      ByteView old;
      Must(ReadVector16Body(m.Body(), old));
      block = AsText(old);
      edit(block);
      Must(body.WriteVector16(AsBytes(block)));
    } else {
      CertificateMessage certificate{.tls13 = true};
      Must(ReadCertificate(m.Body(), certificate));
      edit(block);
      Must(body.WriteVector8(certificate.requestContext));
      Must(body.WriteNested(3, [&] {
        for (size_t i = 0; i < certificate.certificates.Count(); ++i) {
          TRY(body.WriteVector24(certificate.certificates.BytesAt(i)));
          TRY(body.WriteVector16(i == 0 ? AsBytes(block) : ByteView()));
        }
        return kOk;
      }));
    }
    return Flight{HandshakeMessage(type, body.View(), m.epoch)};
  };
}

Attack Append(std::string hex) {
  return EditBlock([=](std::string& block) { block += Bytes(hex); });
}

TEST_CASE("every extension block holds each type once, and only those that its message may carry") {
  const struct {
    const char* name;
    Setup setup;
    TlsRole attacker;
    HandshakeType target;
    const char* appended;
    int alert;
    const char* text;
    int skip = 0;
  } rows[] = {
      // clang-format off
      // A ClientHello asks, so it may carry what we do not know, but nothing that belongs elsewhere.
      {"ClientHello, a repeat", k13, kClient, kClientHello, "002b0003 020304 002b0003 020304", 47, "ClientHello: 43"},
      {"ClientHello, a list of filters", k13, kClient, kClientHello, "00300000", 47, "ClientHello: 48"},
      {"TLS 1.2 ClientHello, a repeat", kEcdhe, kClient, kClientHello, "00170000 00170000", 47, "ClientHello: 23"},
      {"TLS 1.2 ClientHello, a list of filters", kEcdhe, kClient, kClientHello, "00300000", 47, "ClientHello: 48"},

      // Every other block answers, and may answer only what was asked, in the message where the answer belongs.
      {"TLS 1.2 ServerHello, a repeat", kEcdhe, kServer, kServerHello, "00170000 00170000", 47, "ServerHello names the extension 23 twice"},
      {"TLS 1.2 ServerHello, an answer elsewhere", kEcdhe, kServer, kServerHello, "000a0004 00020017", 47, "Unsupported extension: 10"},
      {"TLS 1.2 ServerHello, unasked", kEcdhe, kServer, kServerHello, "00050000", 110, "Unsupported extension: 5"},
      {"ServerHello, a repeat", k13, kServer, kServerHello, "002b0002 0304", 47, "ServerHello names the extension 43 twice"},
      {"ServerHello, unasked", k13, kServer, kServerHello, "ffaa0000", 110, "Unsupported extension: 65450"},
      {"HelloRetryRequest, a repeat", k13Retry, kServer, kServerHello, "002b0002 0304", 47, "twice"},
      {"HelloRetryRequest, an answer elsewhere", k13Retry, kServer, kServerHello, "000a0004 00020017", 47, "Unsupported extension: 10"},
      {"HelloRetryRequest, unasked", k13Retry, kServer, kServerHello, "ffaa0000", 110, "Unsupported extension: 65450"},
      {"EncryptedExtensions, a repeat", k13, kServer, kEncryptedExtensions, "000a0004 00020017 000a0004 00020017", 47, "EncryptedExtensions names the extension 10 twice"},
      {"EncryptedExtensions, an answer elsewhere", k13, kServer, kEncryptedExtensions, "00330000", 47, "Unsupported extension: 51"},
      {"EncryptedExtensions, unasked", k13, kServer, kEncryptedExtensions, "00010001 01", 110, "Unsupported extension: 1"},
      {"the server's Certificate, a repeat", k13, kServer, kCertificate, "ffaa0000 ffaa0000", 47, "Certificate names the extension 65450 twice"},
      {"the server's Certificate, an answer elsewhere", k13, kServer, kCertificate, "00330000", 47, "Unsupported extension: 51"},
      {"the server's Certificate, unasked", k13, kServer, kCertificate, "00050000", 110, "Unsupported extension: 5"},
      {"the client's Certificate, a repeat", k13Mutual, kClient, kCertificate, "ffaa0000 ffaa0000", 47, "Certificate names the extension 65450 twice"},
      {"the client's Certificate, unasked", k13Mutual, kClient, kCertificate, "00120000", 110, "Unsupported extension: 18"},

      // These two ask too.
      {"CertificateRequest, a repeat", k13Mutual, kServer, kCertificateRequest, "00320004 00020804 00320004 00020804", 47, "CertificateRequest names the extension 50 twice"},
      {"CertificateRequest, an answer", k13Mutual, kServer, kCertificateRequest, "00330000", 47, "Unsupported extension: 51"},
      {"NewSessionTicket, a repeat", k13, kServer, kNewSessionTicket, "ffaa0000 ffaa0000", 47, "NewSessionTicket names the extension 65450 twice"},
      {"NewSessionTicket, an answer", k13, kServer, kNewSessionTicket, "002b0002 0304", 47, "Unsupported extension: 43"},
      // clang-format on
  };
  for (const auto& row : rows) {
    CAPTURE(std::string_view(row.name));
    TlsRelay relay;
    Prepare(relay, row.setup);
    Arm(relay, row.attacker, row.target, Append(row.appended), row.skip);
    relay.Connect();
    const TlsEndpoint& victim = relay[PeerOf(row.attacker)];
    CAPTURE(victim.errorText);
    CHECK(victim.status.Code() == -1);
    CHECK(relay.LastAlert(PeerOf(row.attacker)) == row.alert);
    CHECK(Contains(victim.errorText, row.text));
  }
}

TEST_CASE("what a request may carry besides, and which we do not know, is passed over") {
  for (const HandshakeType target : {kCertificateRequest, kNewSessionTicket}) {
    CAPTURE(static_cast<int>(target));
    TlsRelay relay;
    Prepare(relay, target == kCertificateRequest ? k13Mutual : k13);
    Arm(relay, kServer, target, Append("ffaa0001 00"));
    relay.Connect();
    // The relay's edit of a CertificateRequest spoils the transcript, so the server ends what the client went on with.
    CHECK(relay.client.status.Code() != -1);
    CHECK(relay.LastAlert(kClient) != 47);
    if (target == kNewSessionTicket) CHECK(relay.client.engine.session.IsValid());
  }
}

TEST_CASE("what only TLS 1.2 asks of ec_point_formats binds only a TLS 1.2 server") {
  constexpr Setup kBoth{kTls13Bits | kTls12Bits, "*", "RSA"};
  for (const uint32_t versions : {kTls13Bits | kTls12Bits, kTls12Bits}) {
    CAPTURE(versions);
    TlsRelay relay;
    Prepare(relay, kBoth);
    relay.server.engine.settings.protocolMask = versions;
    // Compressed points only.
    const Flight answer = ServerAnswer(relay, SetExtension(ExtensionType::kEcPointFormats, "0101"));
    if (versions == kTls12Bits) {
      CHECK(relay.LastAlert(kServer) == 47);
      CHECK(Contains(relay.server.errorText, "ClientHello: 11"));
      continue;
    }
    CHECK(relay.server.status.Ok());
    ServerHelloMessage hello;
    uint16_t version = 0;
    REQUIRE_OK(ReadServerHello(answer.at(0).Body(), hello));
    REQUIRE_OK(SelectedVersion(hello, version));
    CHECK(version == kTls13);
  }
}

TEST_CASE("a TLS 1.2 client that names no curves gets an ECDHE suite with the first of ours") {
  const std::pair<const char*, const char*> rows[] = {
      {"ecdhe_secp256r1,ecdhe_secp384r1", "030017"},
      {"ecdhe_secp384r1,ecdhe_secp256r1", "030018"},
  };
  for (const auto& row : rows) {
    const auto& [ours, curve] = row;
    CAPTURE(std::string_view(row.first));
    TlsRelay relay;
    Prepare(relay, kEcdhe);
    Must(relay.server.engine.settings.tls12SupportedGroups.AssignString(ours));
    const Flight answer = ServerAnswer(relay, SetExtension(ExtensionType::kSupportedGroups, nullptr));
    CHECK(relay.server.status.Ok());
    ServerHelloMessage hello;
    REQUIRE(answer.size() > 2);
    REQUIRE_OK(ReadServerHello(answer.at(0).Body(), hello));
    CHECK(hello.cipherSuite == 0xC02F);
    // A named curve, and its code.
    REQUIRE(answer.at(2).Is(kServerKeyExchange));
    CHECK(ToHex(answer.at(2).Body().first(3)) == curve);
  }
}

}  // namespace
}  // namespace tamble
