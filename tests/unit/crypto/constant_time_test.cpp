/*
 * Compares the constant-time masks with the ordinary operators over all 81 pairs of nine edge
 * values, and checks that inputs of unequal length never count as equal.
 */
#include "crypto/constant_time.h"

#include "support/test.h"

namespace tamble {
namespace {

TEST_CASE("constant time: masks agree with the plain comparisons at the edges of the range") {
  const uint32_t kValues[] = {0, 1, 2, 0xff, 0x7fffffff, 0x80000000, 0x80000001, 0xfffffffe, 0xffffffff};
  const auto mask = [](bool set) { return set ? 0xffffffff : 0; };
  for (const uint32_t a : kValues) {
    for (const uint32_t b : kValues) {
      CHECK_EQ(ct::IsEqual(a, b), mask(a == b));
      CHECK_EQ(ct::IsLess(a, b), mask(a < b));
      // A full mask selects a, so the result is the smaller value.
      CHECK_EQ(ct::Select(ct::IsLessOrEqual(a, b), a, b), std::min(a, b));
    }
  }
  CHECK_FALSE(ConstantTimeEquals(AsBytes("ab"), AsBytes("abc")));
  CHECK_FALSE(ConstantTimeEquals({}, AsBytes("a")));
}

}  // namespace
}  // namespace tamble
