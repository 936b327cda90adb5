/*
 * Tests how long sessions and tickets live and what ends them early. Instead of waiting, the cases
 * move the creation time into the past. One case overfills the session cache, one checks session
 * validity by version and lifetime, and one makes, opens and damages a TLS 1.3 ticket.
 */
#include "tls/session.h"

#include "support/test.h"
#include "tls/ticket.h"

namespace tamble {
namespace {

TEST_CASE("a full cache drops what has expired, or else the oldest session") {
  for (const bool oneExpired : {false, true}) {
    TlsSessionCache cache;
    // Adds one session more than the limit, so the last Add has to drop one.
    for (size_t i = 0; i <= TlsSessionCache::kLimit; ++i) {
      TlsSession session;
      REQUIRE_OK(session.Store(AsBytes(std::to_string(i)), AsBytes("secret")));
      // Session 7 becomes the oldest by creation time though not the first added, so session 0
      // must survive.
      if (i == 7) session.created -= 1000000;
      // A ticket whose lifetime is still 0 has expired at once. Session 50 is then dropped and the
      // older session 7 stays.
      if (i == 50 && oneExpired) REQUIRE_OK(session.ticket.AssignString("with a lifetime of 0"));
      REQUIRE_OK(cache.Add(session));
    }
    CHECK((cache.FindById(AsBytes("7")) != nullptr) == oneExpired);
    CHECK((cache.FindById(AsBytes("50")) == nullptr) == oneExpired);
    CHECK(cache.FindById(AsBytes("0")) != nullptr);
    CHECK(cache.FindById(AsBytes("2000")) == nullptr);
    CHECK(cache.FindById({}) == nullptr);
  }
}

TEST_CASE("a TLS 1.3 ticket lasts for its lifetime, but a week at most") {
  constexpr int64_t kDayMs = 24 * 3600 * 1000;
  const struct {
    uint16_t version;
    uint32_t lifetime;
    int64_t age;
    bool valid;
  } rows[] = {
      {kTls13, UINT32_MAX, 6 * kDayMs, true},
      {kTls13, UINT32_MAX, 7 * kDayMs + 1000, false},
      {kTls13, 3600, 3601 * 1000, false},
      {kTls12, UINT32_MAX, 8 * kDayMs, true},
  };
  for (const auto& row : rows) {
    CAPTURE(&row - rows);
    TlsSession session;
    REQUIRE_OK(session.Store(AsBytes("id"), AsBytes("secret")));
    REQUIRE_OK(session.ticket.AssignString("ticket"));
    session.version = row.version;
    session.lifetime = row.lifetime;
    session.created -= row.age;
    CHECK(session.IsValid() == row.valid);
  }
}

TEST_CASE("a ticket hides its secret, and opens only unchanged, within a week and for its hash") {
  TicketState made{.cipherSuite = 0x1301, .maxEarlyData = 99};
  REQUIRE_OK(made.resumptionSecret.AssignString("the resumption secret"));
  ByteBuffer ticket;
  REQUIRE_OK(MakeTicket(made, ticket));
  CHECK(ticket.StartsWith("TLS13 Ticket Key"));
  CHECK_FALSE(ticket.Contains("secret"));

  TicketState opened;
  REQUIRE_OK(OpenTicket(ticket, opened));
  CHECK((opened.resumptionSecret.Equals(made.resumptionSecret) && opened.maxEarlyData == 99));
  // Suite 0x1301 works with SHA-256, so its secret is of no use with another hash.
  CHECK_FALSE(opened.IsUsableWith(TlsHash::kSha384));
  // Ticket state counts in seconds, while sessions count in milliseconds. This leaves 600 seconds
  // of life, so taking off 601 more puts the ticket just past its end.
  opened.created -= kTicketLifetimeSeconds - 600;
  CHECK(opened.IsUsableWith(TlsHash::kSha256));
  opened.created -= 601;
  CHECK_FALSE(opened.IsUsableWith(TlsHash::kSha256));

  for (size_t i = 0; i < ticket.Length(); ++i) {
    CHECK(OpenTicket(ticket.View().first(i), opened) == kFailed);
    // Flips one bit, and the same operation below restores it, so each round tests a single
    // changed byte and the next prefix is cut from an intact ticket.
    ticket.MutableView()[i] ^= 1;
    CHECK(OpenTicket(ticket, opened) == kFailed);
    ticket.MutableView()[i] ^= 1;
  }
}

}  // namespace
}  // namespace tamble
