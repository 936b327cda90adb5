#include "net/transfer_rate.h"

#include "support/test.h"

namespace tamble {
namespace {

TEST_CASE("the transfer rate is the average of a run, a first burst counts as fast, and a long pause earns no credit") {
  TransferRate rate;
  CHECK(rate.BytesPerSecond(10) == 0);
  rate.Add(10, 5000);
  // Within the run's first millisecond the bytes count as taking it, not as no rate at all.
  CHECK(rate.BytesPerSecond(10) == 5000000);
  CHECK(rate.BytesPerSecond(11) == 5000000);
  CHECK(rate.BytesPerSecond(1010) == 5000);
  CHECK(rate.BytesPerSecond(3010) == 1667);
  CHECK(rate.BytesPerSecond(60010) == 83);

  CHECK(rate.BytesPerSecond(60011) == 0);
  rate.Add(60011, 700);
  CHECK(rate.BytesPerSecond(61011) == 700);
}

}  // namespace
}  // namespace tamble
