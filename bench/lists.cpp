#include <benchmark/benchmark.h>

#include <cstdlib>

#include "framework/packed_string_list.h"

namespace tamble {
namespace {

PackedStringList ListOf(size_t count) {
  PackedStringList list;
  for (size_t i = 0; i < count; ++i) {
    if (list.AppendInt(static_cast<int32_t>(i * 7919)).Failed()) std::abort();
  }
  return list;
}

/// Reads every entry of `walks` lists of `count` entries each. A walk in linear time costs the same per entry
/// whatever the list's length, so 8 walks of 2,000 take as long as one of 16,000.
void Walk(benchmark::State& state, size_t count, size_t walks) {
  const PackedStringList list = ListOf(count);
  while (state.KeepRunning()) {
    for (size_t walk = 0; walk < walks; ++walk) {
      size_t length = 0;
      for (const std::string_view entry : list) length += entry.size();
      benchmark::DoNotOptimize(length);
    }
  }
}

[[maybe_unused]] const bool kRegistered = [] {
  benchmark::RegisterBenchmark("Walk 16,000 packed strings/ours", Walk, 16000, 1);
  benchmark::RegisterBenchmark("Walk 16,000 packed strings/8 walks of 2,000", Walk, 2000, 8);
  return true;
}();

}  // namespace
}  // namespace tamble
