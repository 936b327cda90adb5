#pragma once

#include "framework/byte_buffer.h"
#include "framework/object_array.h"
#include "tls/security_params.h"

namespace tamble {

/// What it takes to resume a connection without a full handshake.
struct TlsSession {
  /// Starts afresh, at the current time.
  Status Store(ByteView id, ByteView secret);
  Status CopyFrom(const TlsSession& other);

  /// A ticket lasts for its lifetime. Deliberately, a session without one never expires.
  bool IsValid() const;
  bool IsTls13() const { return version == kTls13; }
  bool MatchesHost(std::string_view name) const { return hostName.Equals(name); }
  /// Below TLS 1.3, a session is resumed only on the terms on which it was made (RFC 5246, 7.4.1.3; RFC 7627, 5.3).
  bool HasTermsOf(const TlsSecurityParams& params) const;
  uint32_t ObfuscatedTicketAge() const;

  ByteBuffer50 sessionId;
  /// In TLS 1.3, the resumption master secret.
  SecureByteBuffer masterSecret;
  ByteBuffer hostName;
  uint16_t version = 0;
  uint16_t cipherSuite = 0;
  bool extendedMasterSecret = false;
  /// The client showed a certificate.
  bool clientAuthenticated = false;
  /// As UtcNowMs() gave it.
  int64_t created = 0;

  ByteBuffer ticket;
  /// In seconds.
  uint32_t lifetime = 0;
  uint32_t ticketAgeAdd = 0;
  ByteBuffer20 ticketNonce;
};

/// The sessions that a server can resume by their id.
class TlsSessionCache {
 public:
  static constexpr size_t kLimit = 200;

  /// Beyond the limit, drops the expired sessions, or else the oldest.
  Status Add(const TlsSession& session);
  /// Null for an unknown session, and for an expired one, which it drops.
  const TlsSession* FindById(ByteView sessionId);
  Status CopyFrom(const TlsSessionCache& other) { return sessions.CopyFrom(other.sessions); }

 private:
  void Purge();

  ObjectArray<TlsSession> sessions;
};

/// A hello's random or a session id: the time in seconds, then random bytes.
Status HandshakeRandom(ByteBufferBase& out);

}  // namespace tamble
