#include "net/deadline.h"

#include "support/test.h"

namespace tamble {
namespace {

TEST_CASE("a deadline holds across the wrap of the tick count") {
  const struct {
    uint32_t start;
    int32_t span;
    uint32_t now;
    bool passed;
  } kCases[] = {
      {1000, 500, 1500, false},
      {1000, 500, 1501, true},
      {0xFFFFFF00, 0x200, 0xFFFFFF01, false},  // The deadline has wrapped, the clock not yet.
      {0xFFFFFF00, 0x200, 0x101, true},
      {0xFFFFFF00, 0x80, 5, true},   // The clock has wrapped, the deadline not.
      {0xFFFFFF00, 0x100, 2, true},  // It falls on 0, which must not mean "none".
      {1000, 2147483000, 1001, false},
      {1000, 0, 5000, false},
      {1000, -1, 5000, false},
  };
  for (const auto& row : kCases) {
    CAPTURE(&row - kCases);
    Deadline deadline;
    deadline.Start(row.start, row.span);
    CHECK(deadline.HasPassed(row.now) == row.passed);
  }
}

}  // namespace
}  // namespace tamble
