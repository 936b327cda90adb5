#pragma once

#include <cstdint>

namespace tamble {

/// What the engine waits for. The table in handshake_dispatch.cpp says which messages each state permits.
enum class HandshakeState : uint8_t {
  kServerHello = 0,
  kServerCertificate = 1,
  kClientHello = 2,
  /// After a CertificateRequest: the client's certificate at a server, the server's at a TLS 1.3 client.
  kCertificate = 3,
  kCertificateVerify = 4,
  kServerKeyExchange = 5,
  kRequestOrDone = 6,
  kServerHelloDone = 7,
  kFinished = 8,
  kChangeCipherSpec = 9,
  kComplete = 10,
  kTicketOrChangeCipherSpec = 11,
  kClientKeyExchange = 12,
  /// RSA export: a server whose certificate has a short key needs no temporary one.
  kKeyExchangeOrRequestOrDone = 13,
  /// The peer has sent close_notify.
  kClosed = 20,

  // TLS 1.3 only.
  kEncryptedExtensions = 30,
  kRequestOrCertificate = 31,
  kEndOfEarlyData = 32,
};

}  // namespace tamble
