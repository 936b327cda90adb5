#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace tamble {

/// Times the same work over and over.
class Stopwatch {
 public:
  auto Time(auto work) {
    const auto start = std::chrono::steady_clock::now();
    const auto result = work();
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    return result;
  }

  double MedianMicroseconds() {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  }

 private:
  std::vector<double> times;
};

}  // namespace tamble
