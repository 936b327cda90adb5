/*
 * Plays both sides of a Diffie-Hellman exchange for each finite-field group: two contexts select
 * the group, make their keys, swap public shares and must reach the same secret.
 */
#include "tls/key_exchange.h"

#include "support/test.h"
#include "tls/named_group.h"

namespace tamble {
namespace {

TEST_CASE("each finite-field group has its prime, shares of its size, and exponents that agree on a secret") {
  for (uint16_t code = kGroupFfdhe2048; code <= kGroupFfdhe8192; ++code) {
    const NamedGroup* named = FindNamedGroup(code);
    REQUIRE(named != nullptr);
    INFO(named->name);
    KeyExchangeContext ours;
    KeyExchangeContext theirs;
    ByteBuffer ourShare;
    ByteBuffer theirShare;
    for (KeyExchangeContext* side : {&ours, &theirs}) {
      REQUIRE_OK(side->InitNamedGroup(code));
      CHECK_EQ(side->PrimeBits(), named->primeBits);
      REQUIRE_OK(side->GenerateOwnKey());
    }
    REQUIRE_OK(ours.OwnPublicBytes(ourShare));
    REQUIRE_OK(theirs.OwnPublicBytes(theirShare));
    // Shares and secrets have the full width of the prime, 256 bytes for 2048 bits. A value with
    // leading zero bytes must be padded, not shortened, or this check or the one on the secret
    // would fail now and then.
    CHECK_EQ(ourShare.Length(), named->primeBits / 8);
    REQUIRE_OK(ours.SetPeerPublic(theirShare));
    REQUIRE_OK(theirs.SetPeerPublic(ourShare));
    ByteBuffer ourSecret;
    ByteBuffer theirSecret;
    REQUIRE_OK(ours.Tls13SharedSecret(ourSecret));
    REQUIRE_OK(theirs.Tls13SharedSecret(theirSecret));
    CHECK_EQ(ourSecret.Length(), named->primeBits / 8);
    CHECK_EQ(ToHex(ourSecret.View()), ToHex(theirSecret.View()));
  }
}

}  // namespace
}  // namespace tamble
