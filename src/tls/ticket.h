#pragma once

// The TLS 1.3 tickets that our server issues. They carry the session, sealed with a key of this process.

#include "framework/byte_buffer.h"
#include "framework/date_time.h"
#include "tls/protocol_version.h"
#include "tls/tls_hash.h"

namespace tamble {

inline constexpr uint32_t kTicketLifetimeSeconds = 604800;

struct TicketState {
  /// Whether it is young enough, and its suite has the hash of the one now chosen.
  bool IsUsableWith(TlsHash hash) const;

  uint16_t version = kTls13;
  uint16_t cipherSuite = 0;
  SecureByteBuffer resumptionSecret;
  /// In seconds since 1970.
  uint32_t created = static_cast<uint32_t>(UtcNowUnixMs() / kMsPerSecond);
  uint32_t maxEarlyData = 0;
  /// What the client's server_name named, or empty.
  ByteBuffer serverName;
};

/// A name, an IV, the state under AES-128-CTR behind its length, and HMAC-SHA-256 over all that.
Status MakeTicket(const TicketState& state, ByteBuffer& ticket);
/// kFailed for a ticket that this process has not made.
Status OpenTicket(ByteView ticket, TicketState& state);

}  // namespace tamble
