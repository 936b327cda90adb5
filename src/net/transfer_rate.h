#pragma once

#include <cstdint>

namespace tamble {

/// The average rate of a run of sends. A pause of more than a minute starts a new run. Times are in milliseconds.
class TransferRate {
 public:
  constexpr void Add(int64_t now, int64_t count) {
    bytes += count;
    lastSend = now;
  }

  /// Rounded to the nearest whole number; 0 at the very start of a run.
  constexpr int64_t BytesPerSecond(int64_t now) {
    if (!running || now - lastSend > kLongestPause) {
      running = true;
      start = lastSend = now;
      bytes = 0;
    }
    const int64_t elapsed = now - start;
    return elapsed > 0 ? (bytes * kMillisecondsPerSecond + elapsed / 2) / elapsed : 0;
  }

 private:
  static constexpr int64_t kMillisecondsPerSecond = 1000;
  static constexpr int64_t kLongestPause = 60 * kMillisecondsPerSecond;

  bool running = false;
  int64_t start = 0;
  int64_t lastSend = 0;
  int64_t bytes = 0;
};

}  // namespace tamble
