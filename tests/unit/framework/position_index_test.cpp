#include "framework/position_index.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "support/test.h"

namespace tamble {
namespace {

constexpr uint64_t kSeed = 0x0123456789ABCDEF;

TEST_CASE("HashIgnoringCase folds case alone and keeps texts apart") {
  CHECK(HashIgnoringCase(kSeed, {"Name", "Example.COM"}) == HashIgnoringCase(kSeed, {"nAME", "example.com"}));
  CHECK(HashIgnoringCase(kSeed, {"ab", "c"}) != HashIgnoringCase(kSeed, {"a", "bc"}));
  CHECK(HashIgnoringCase(kSeed, {"a"}) != HashIgnoringCase(kSeed, {"a", ""}));
  CHECK(HashIgnoringCase(kSeed, {"a"}) != HashIgnoringCase(kSeed + 1, {"a"}));
  // Texts of one letter apart still fall into different slots of a small table.
  std::vector<uint64_t> low;
  for (char c = 'a'; c <= 'z'; ++c) low.push_back(HashIgnoringCase(kSeed, {std::string_view(&c, 1)}) & 63);
  std::sort(low.begin(), low.end());
  CHECK(std::unique(low.begin(), low.end()) - low.begin() > 13);
}

TEST_CASE("PositionIndex finds the least matching position of a hash") {
  PositionIndex index;
  const auto any = [](size_t) { return true; };
  CHECK_FALSE(index.Find(1, any));  // Never reset.
  REQUIRE_OK(index.Reset(4));
  CHECK(index.IsEmpty());
  // 7 and 7 + 2^40 share the bits that choose a slot and are kept: `matches` alone tells them apart.
  const uint64_t alike = 7 + (uint64_t{1} << 40);
  REQUIRE_OK(index.Add(7, 3));
  REQUIRE_OK(index.Add(alike, 1));
  REQUIRE_OK(index.Add(7, 2));
  REQUIRE_OK(index.Add(7 + 64, 0));  // Another hash in the same chain.
  CHECK(index.Find(7, any) == 1);
  CHECK(index.Find(7, [](size_t position) { return position != 1; }) == 2);
  CHECK(index.Find(7, [](size_t position) { return position == 3; }) == 3);
  CHECK(index.Find(7 + 64, any) == 0);
  CHECK_FALSE(index.Find(7, [](size_t) { return false; }));
  CHECK_FALSE(index.Find(8, any));

  index.Clear();
  CHECK(index.IsEmpty());
  CHECK_FALSE(index.Find(7, any));
}

TEST_CASE("PositionIndex grows and keeps every position") {
  // One chain that grows across every growth, and hashes spread over the table between.
  PositionIndex index;
  constexpr size_t kCount = 5000;
  const auto hashOf = [](size_t position) {
    return position % 2 == 0 ? uint64_t{42} : HashIgnoringCase(kSeed, {std::to_string(position)});
  };
  for (size_t position = 0; position < kCount; ++position) REQUIRE_OK(index.Add(hashOf(position), position));
  for (size_t position = 0; position < kCount; ++position) {
    INFO(position);
    CHECK(index.Find(hashOf(position), [&](size_t found) { return found == position; }) == position);
  }
  CHECK(index.Find(42, [](size_t found) { return found > 4000; }) == 4002);
}

TEST_CASE("PositionIndex refuses a position that it cannot hold") {
  PositionIndex index;
  REQUIRE_OK(index.Reset(1));
  CHECK(index.Add(5, std::numeric_limits<uint32_t>::max()) == kOutOfMemory);
  CHECK(index.IsEmpty());
  REQUIRE_OK(index.Add(5, std::numeric_limits<uint32_t>::max() - 1));
  CHECK(index.Find(5, [](size_t) { return true; }) == std::numeric_limits<uint32_t>::max() - 1);
}

}  // namespace
}  // namespace tamble
