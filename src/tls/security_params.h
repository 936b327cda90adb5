#pragma once

#include "tls/cipher_suite.h"
#include "tls/protocol.h"

namespace tamble {

/// One value for what the client sends and one for what the server sends.
template <class T>
struct PerSender {
  T& operator[](TlsRole sender) { return sender == TlsRole::kClient ? client : server; }
  const T& operator[](TlsRole sender) const { return sender == TlsRole::kClient ? client : server; }

  T client;
  T server;
};

/// What protects the records of one direction. A part that the suite does not need is empty.
struct TrafficKeys {
  SecureByteBuffer macKey;
  SecureByteBuffer key;
  SecureByteBuffer iv;
};

/// What the two sides of a handshake agree on. It protects no record until keys from it go into a RecordCipher.
struct TlsSecurityParams {
  /// Only once the suite is chosen.
  TlsHash PrfHash() const { return suite->PrfHashForVersion(version); }
  /// The version in whose form a ServerKeyExchange is signed. A temporary RSA key never names its scheme.
  uint16_t KeyExchangeVersion() const { return suite->IsRsaKeyTransport() ? kTls10 : version; }

  /// Until the hellos have settled it, only the version of our records.
  uint16_t version = kTls10;
  /// The version field of the ClientHello.
  uint16_t maxVersion = 0;
  const CipherSuite* suite = nullptr;
  PerSender<ByteBuffer50> random;
  ByteBuffer50 sessionId;

  // Below TLS 1.3.
  bool extendedMasterSecret = false;
  SecureByteBuffer masterSecret;
  PerSender<TrafficKeys> keys;
};

}  // namespace tamble
