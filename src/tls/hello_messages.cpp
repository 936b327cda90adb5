/*
 * Reads and writes ClientHello and ServerHello bodies, and tells what a server chose. Both hellos
 * share their first fields and an optional extension block at the end, so paired helpers handle
 * these and each message adds its own fields in between. View fields point into the bytes read,
 * which must outlive the struct. ReadLeadingServerHello gets a hello out of raw records, after
 * which the SelectedVersion and SelectedAlpn forms that parse the block themselves can be used on
 * it.
 */
#include "tls/hello_messages.h"

#include "tls/name_list.h"
#include "tls/protocol_version.h"

namespace tamble {
namespace {

Status ReadHelloStart(ByteReader& in, uint16_t& version, ByteView& random, ByteView& sessionId) {
  TRY(in.ReadUInt16(version));
  TRY(in.ReadView(kHelloRandomLength, random));
  TRY(in.ReadVector8(sessionId));
  return sessionId.size() <= kMaxSessionIdLength ? kOk : kMalformedMessage;
}

Status WriteHelloStart(ByteStream& out, uint16_t version, ByteView random, ByteView sessionId) {
  TRY(out.WriteUInt16(version));
  TRY(out.WriteBytes(random));
  return out.WriteVector8(sessionId);
}

/// Whatever follows the fixed fields is an extension block, and nothing else (RFC 5246, 7.4.1.2).
Status ReadHelloExtensions(ByteReader& in, ByteView& block) {
  block = {};
  if (in.AtEnd()) return kOk;
  TRY(in.ReadVector16(block));
  return ExpectEnd(in);
}

Status WriteHelloExtensions(ByteStream& out, ByteView block) { return block.empty() ? kOk : out.WriteVector16(block); }

}  // namespace

ByteView DowngradeSentinel(uint16_t version) {
  static constexpr uint8_t kToTls12[] = {'D', 'O', 'W', 'N', 'G', 'R', 'D', 1};
  static constexpr uint8_t kToOlder[] = {'D', 'O', 'W', 'N', 'G', 'R', 'D', 0};
  // Any version but kTls12 gets the second value, so callers ask only after settling for less than
  // TLS 1.3. The arrays are static, which keeps the returned view valid.
  return version == kTls12 ? kToTls12 : kToOlder;
}

Status ReadClientHello(ByteView body, ClientHelloMessage& hello) {
  ByteReader in(body);
  ByteView suites;
  TRY(ReadHelloStart(in, hello.legacyVersion, hello.random, hello.sessionId));
  TRY(in.ReadVector16(suites));
  TRY(DecodeCodeList(suites, hello.cipherSuites));
  TRY(in.ReadVector8(hello.compressionMethods));
  return ReadHelloExtensions(in, hello.extensions);
}

Status WriteClientHello(const ClientHelloMessage& hello, ByteStream& out) {
  TRY(WriteHelloStart(out, hello.legacyVersion, hello.random, hello.sessionId));
  TRY(WriteCodeList(out, hello.cipherSuites));
  TRY(out.WriteVector8(hello.compressionMethods));
  return WriteHelloExtensions(out, hello.extensions);
}

Status ReadServerHello(ByteView body, ServerHelloMessage& hello) {
  ByteReader in(body);
  TRY(ReadHelloStart(in, hello.version, hello.random, hello.sessionId));
  TRY(in.ReadUInt16(hello.cipherSuite));
  TRY(in.ReadUInt8(hello.compressionMethod));
  return ReadHelloExtensions(in, hello.extensions);
}

Status WriteServerHello(const ServerHelloMessage& hello, ByteStream& out) {
  TRY(WriteHelloStart(out, hello.version, hello.random, hello.sessionId));
  TRY(out.WriteUInt16(hello.cipherSuite));
  TRY(out.WriteByte(hello.compressionMethod));
  return WriteHelloExtensions(out, hello.extensions);
}

Status WriteSsl2ClientHello(const ClientHelloMessage& hello, ByteStream& out) {
  constexpr size_t kCipherSpecLength = 3;
  TRY(out.WriteByte(static_cast<uint32_t>(HandshakeType::kClientHello)));
  TRY(out.WriteUInt16(hello.legacyVersion));
  // The length is in bytes, so 10 suites give 30. Each two-byte code is widened to three below
  // with a leading zero: 0x002F goes out as 00 00 2F.
  TRY(out.WriteUInt16(kCipherSpecLength * hello.cipherSuites.Count()));
  TRY(out.WriteUInt16(hello.sessionId.size()));
  TRY(out.WriteUInt16(kSsl2ChallengeLength));
  for (const uint16_t suite : hello.cipherSuites) TRY(out.WriteUInt24(suite));
  TRY(out.WriteBytes(hello.sessionId));
  // The random must hold at least kSsl2ChallengeLength bytes, which last() requires.
  return out.WriteBytes(hello.random.last(kSsl2ChallengeLength));
}

Status SelectedVersion(const ServerHelloMessage& hello, const ReceivedExtensions& found, uint16_t& version) {
  // In TLS 1.3 this field stays at 0x0303 and the extension names 0x0304, so the extension wins
  // when present.
  version = hello.version;
  const auto body = found.Find(ExtensionType::kSupportedVersions);
  return body ? ReadUInt16Body(*body, version) : kOk;
}

Status SelectedVersion(const ServerHelloMessage& hello, uint16_t& version) {
  ReceivedExtensions found;
  ExtensionFault fault;
  TRY(ReadExtensionBlock(hello.extensions, fault, found));
  return SelectedVersion(hello, found, version);
}

Status SelectedAlpn(const ServerHelloMessage& hello, ByteBuffer& protocol) {
  ReceivedExtensions found;
  ExtensionFault fault;
  // Cleared before anything can fail, so no earlier name is left.
  protocol.Clear();
  TRY(ReadExtensionBlock(hello.extensions, fault, found));
  const auto body = found.Find(ExtensionType::kAlpn);
  return body ? ReadAlpn(*body, protocol) : kOk;
}

bool IsOfferedProtocol(std::string_view protocol, std::string_view offered) {
  for (const std::string_view name : NameList(offered, ',')) {
    // Whole names are compared: with "h2,http/1.1" offered, "h2" passes, but "h2,http/1.1" as a
    // single answer does not.
    if (name == protocol) return true;
  }
  return false;
}

Status ReadLeadingServerHello(ByteView records, ByteBuffer& storage, ServerHelloMessage& hello) {
  storage.Clear();
  for (ByteReader in(records);;) {
    ContentType contentType{};
    uint16_t version = 0;
    uint16_t length = 0;
    TRY(in.ReadUInt8(contentType));
    if (contentType != ContentType::kHandshake) return kFailed;
    TRY(in.ReadUInt16(version));
    TRY(in.ReadUInt16(length));
    ByteView fragment;
    // A record that has only partly arrived still gives its bytes. The next pass then finds no
    // header to read, which ends the loop.
    TRY(in.ReadView(std::min<size_t>(length, in.Remaining()), fragment));
    TRY(storage.Append(fragment));

    // Parsing starts again from the first byte after each fragment. A message of 104 bytes in
    // records of 60 and 44 fails at ReadVector24 on the first pass and succeeds on the second.
    ByteReader message(storage);
    HandshakeType type{};
    ByteView body;
    if (message.ReadUInt8(type).Failed()) continue;
    if (type != HandshakeType::kServerHello) return kFailed;
    // The message is complete here, so an error inside it becomes kFailed; it must not look like a
    // call for more data.
    if (message.ReadVector24(body).Ok()) return ReadServerHello(body, hello).Ok() ? kOk : kFailed;
  }
}

}  // namespace tamble
