#pragma once

#include <algorithm>
#include <cstdint>

namespace tamble {

/// The average rate of a run of sends. A pause of more than a minute starts a new run. Times are in milliseconds.
class TransferRate {
 public:
  constexpr void Add(int64_t now, int64_t count) {
    bytes += count;
    lastSend = now;
  }

  /// Rounded to the nearest whole number; 0 at the very start of a run. Bytes sent within its first millisecond
  /// count as taking that millisecond, or a fast burst would never be held back.
  constexpr int64_t BytesPerSecond(int64_t now) {
    if (!running || now - lastSend > kLongestPause) {
      running = true;
      start = lastSend = now;
      bytes = 0;
    }
    const int64_t elapsed = std::max<int64_t>(now - start, 1);
    return (bytes * kMillisecondsPerSecond + elapsed / 2) / elapsed;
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
