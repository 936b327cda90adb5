#pragma once

// ClientHello and ServerHello (RFC 8446, 4.1). Readers take a message's body and give views of it.

#include "tls/extensions.h"
#include "tls/protocol.h"

namespace tamble {

struct ClientHelloMessage {
  uint16_t legacyVersion = 0;
  ByteView random;
  ByteView sessionId;
  CodeList cipherSuites;
  ByteView compressionMethods;
  ByteView extensions;
};

/// Also a HelloRetryRequest, which differs by its random.
struct ServerHelloMessage {
  uint16_t version = 0;
  ByteView random;
  ByteView sessionId;
  uint16_t cipherSuite = 0;
  uint8_t compressionMethod = 0;
  ByteView extensions;
};

inline constexpr uint8_t kNullCompression[] = {0};

/// SHA-256 of "HelloRetryRequest".
inline constexpr uint8_t kHelloRetryRandom[kHelloRandomLength] = {
    0xCF, 0x21, 0xAD, 0x74, 0xE5, 0x9A, 0x61, 0x11, 0xBE, 0x1D, 0x8C, 0x02, 0x1E, 0x65, 0xB8, 0x91,
    0xC2, 0xA2, 0x11, 0x16, 0x7A, 0xBB, 0x8C, 0x5E, 0x07, 0x9E, 0x09, 0xE2, 0xC8, 0xA8, 0x33, 0x9C};

/// How a server that knows TLS 1.3 ends its random when it settles for `version` (RFC 8446, 4.1.3).
ByteView DowngradeSentinel(uint16_t version);

// An empty extension block is left out.

Status ReadClientHello(ByteView body, ClientHelloMessage& hello);
Status WriteClientHello(const ClientHelloMessage& hello, ByteStream& out);
Status ReadServerHello(ByteView body, ServerHelloMessage& hello);
Status WriteServerHello(const ServerHelloMessage& hello, ByteStream& out);

/// The whole hello in the format of SSL 2.0 but for its length field (RFC 5246, E.2). It has no extensions, and its
/// challenge is the second half of the random.
Status WriteSsl2ClientHello(const ClientHelloMessage& hello, ByteStream& out);
inline constexpr size_t kSsl2ChallengeLength = 16;

/// The value of supported_versions, or else the version field, from the block as the engine has read it.
Status SelectedVersion(const ServerHelloMessage& hello, const ReceivedExtensions& found, uint16_t& version);

// For a hello that the platform's handshake received: these read the block themselves.

Status SelectedVersion(const ServerHelloMessage& hello, uint16_t& version);
/// Empty when the server chose no application protocol.
Status SelectedAlpn(const ServerHelloMessage& hello, ByteBuffer& protocol);
/// Whether a server's choice is one of the names that an ALPN list setting puts into our hello: one name, and one that
/// we offered (RFC 7301, 3.1). Names are joined by commas when read, and an offered name holds none.
bool IsOfferedProtocol(std::string_view protocol, std::string_view offered);

/// For a handshake that the platform runs: finds the ServerHello with which `records` start, however it is cut into
/// records and whatever follows it. `hello` views `storage`. kNotEnoughData until all of it has come, kFailed when the
/// bytes start with something else.
Status ReadLeadingServerHello(ByteView records, ByteBuffer& storage, ServerHelloMessage& hello);

}  // namespace tamble
