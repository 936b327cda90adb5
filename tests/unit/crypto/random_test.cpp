/*
 * Compares two 32-byte draws, then makes the system's generator fail and checks the returned
 * status.
 */
#include "crypto/random.h"

#include "crypto/crypto_status.h"
#include "support/crypto.h"

namespace tamble {
namespace {

TEST_CASE("random: draws differ, and fail when the system has no generator") {
  ByteBuffer first;
  std::array<uint8_t, 32> second{};
  RandomSource source;
  REQUIRE_OK(RandomBytes(second.size(), first));
  REQUIRE_OK(source.Generate(second));
  CHECK_EQ(first.Length(), second.size());
  CHECK_NE(ToHex(first), ToHex(second));

  const ScopedRandomFailure failure;
  CHECK_EQ(RandomBytes(1, first), kPlatformUnavailable);
  CHECK_EQ(source.Generate(second), kPlatformUnavailable);
  // An empty request needs no random bytes, so it succeeds even while the generator fails.
  CHECK_OK(FillRandom({}));
}

}  // namespace
}  // namespace tamble
