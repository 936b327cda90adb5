/*
 * Fills, copies and ages the sessions from which a connection can be resumed, and keeps a limited
 * number of them for lookup by id. Add purges on overflow, and both Purge and FindById drop what
 * IsValid rejects. HandshakeRandom shares only the clock with them.
 */
#include "tls/session.h"

#include "crypto/random.h"
#include "framework/date_time.h"
#include "tls/protocol.h"
#include "tls/ticket.h"

namespace tamble {

// Both views must lie outside this session, whose fields are reset before the views are read.
Status TlsSession::Store(ByteView id, ByteView secret) {
  *this = {};
  created = UtcNowMs();
  TRY(sessionId.Assign(id));
  return masterSecret.Assign(secret);
}

Status TlsSession::CopyFrom(const TlsSession& other) {
  // Each Assign below can fail, so a local copy is filled first and this session stays unchanged
  // until the final move.
  TlsSession copy{.version = other.version,
                  .cipherSuite = other.cipherSuite,
                  .extendedMasterSecret = other.extendedMasterSecret,
                  .clientAuthenticated = other.clientAuthenticated,
                  .created = other.created,
                  .lifetime = other.lifetime,
                  .ticketAgeAdd = other.ticketAgeAdd};
  TRY(copy.sessionId.Assign(other.sessionId));
  TRY(copy.masterSecret.Assign(other.masterSecret));
  TRY(copy.hostName.Assign(other.hostName));
  TRY(copy.ticket.Assign(other.ticket));
  TRY(copy.ticketNonce.Assign(other.ticketNonce));
  *this = std::move(copy);
  return kOk;
}

bool TlsSession::IsValid() const {
  // However long a TLS 1.3 server says, a week at most (RFC 8446, 4.6.1).
  const uint32_t seconds = IsTls13() ? std::min(lifetime, kTicketLifetimeSeconds) : lifetime;
  // A ticket of 7200 seconds lasts until created + 7,200,000 ms. The product is 64 bits wide, as a
  // long lifetime would overflow 32.
  if (!ticket.IsEmpty()) return UtcNowMs() < created + int64_t{seconds} * kMsPerSecond;
  return !sessionId.IsEmpty() && !masterSecret.IsEmpty();
}

bool TlsSession::HasTermsOf(const TlsSecurityParams& params) const {
  return version == params.version && cipherSuite == params.suite->code &&
         extendedMasterSecret == params.extendedMasterSecret;
}

uint32_t TlsSession::ObfuscatedTicketAge() const { return static_cast<uint32_t>(UtcNowMs() - created + ticketAgeAdd); }

Status TlsSessionCache::Add(const TlsSession& session) {
  TRY(sessions.AppendCopy(session));
  if (sessions.Count() > kLimit) Purge();
  return kOk;
}

// The pointer leads into the cache, so it must not be kept across a later Add or FindById, which
// may remove sessions.
const TlsSession* TlsSessionCache::FindById(ByteView sessionId) {
  for (size_t i = 0; i < sessions.Count(); ++i) {
    if (!sessions[i].sessionId.Equals(sessionId)) continue;
    if (sessions[i].IsValid()) return &sessions[i];
    sessions.RemoveAt(i);
    break;
  }
  return nullptr;
}

void TlsSessionCache::Purge() {
  // Going backwards, a removal shifts only sessions already checked.
  for (size_t i = sessions.Count(); i-- > 0;) {
    if (!sessions[i].IsValid()) sessions.RemoveAt(i);
  }
  if (sessions.Count() <= kLimit) return;
  // Add exceeds the limit by one session at most, so dropping one is enough.
  const auto oldest = std::min_element(sessions.begin(), sessions.end(),
                                       [](const TlsSession& a, const TlsSession& b) { return a.created < b.created; });
  sessions.RemoveAt(std::distance(sessions.begin(), oldest));
}

Status HandshakeRandom(ByteBufferBase& out) {
  TRY(RandomBytes(kHelloRandomLength, out));
  // This must follow RandomBytes, as it overwrites the first four bytes.
  StoreBE(UtcNowUnixMs() / kMsPerSecond, out.MutableView().first(sizeof(uint32_t)));
  return kOk;
}

}  // namespace tamble
