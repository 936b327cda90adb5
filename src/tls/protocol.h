#pragma once

// The numbers that records and handshake messages are made of (RFC 5246 and RFC 8446).

#include <cstddef>
#include <cstdint>

namespace tamble {

enum class TlsRole : uint8_t { kServer = 0, kClient = 1 };

constexpr TlsRole PeerOf(TlsRole role) { return role == TlsRole::kClient ? TlsRole::kServer : TlsRole::kClient; }

enum class ContentType : uint8_t { kChangeCipherSpec = 20, kAlert = 21, kHandshake = 22, kApplicationData = 23 };

enum class HandshakeType : uint16_t {
  kHelloRequest = 0,
  kClientHello = 1,
  kServerHello = 2,
  kNewSessionTicket = 4,
  kEndOfEarlyData = 5,
  kEncryptedExtensions = 8,
  kCertificate = 11,
  kServerKeyExchange = 12,
  kCertificateRequest = 13,
  kServerHelloDone = 14,
  kCertificateVerify = 15,
  kClientKeyExchange = 16,
  kFinished = 20,
  /// Stands for the first ClientHello in the transcript after a HelloRetryRequest.
  kMessageHash = 254,
  /// A record type of its own on the wire, but a step of the handshake like the others.
  kChangeCipherSpec = 256,
};

inline constexpr uint8_t kChangeCipherSpecFragment[] = {1};
/// How a ServerKeyExchange says that a named group follows (RFC 8422, 5.4).
inline constexpr uint8_t kNamedCurveType = 3;

inline constexpr size_t kRecordHeaderLength = 5;
inline constexpr size_t kHandshakeHeaderLength = 4;
inline constexpr size_t kMaxFragmentLength = 16384;
inline constexpr size_t kHelloRandomLength = 32;
inline constexpr size_t kMaxSessionIdLength = 32;
/// Of the master secret below TLS 1.3, and of the RSA pre-master secret.
inline constexpr size_t kMasterSecretLength = 48;

}  // namespace tamble
