#pragma once

#include <algorithm>
#include <cstdint>

namespace tamble {

/// The tick count at which a running operation gives up. Tick counts wrap every 49.7 days, so they are only ever
/// compared through their difference.
class Deadline {
 public:
  /// Expires `milliseconds` after `now`; never, unless that span is positive.
  constexpr void Start(uint32_t now, int32_t milliseconds) {
    tick = milliseconds > 0 ? std::max<uint32_t>(now + static_cast<uint32_t>(milliseconds), 1) : kNone;
  }

  constexpr void Clear() { tick = kNone; }

  constexpr bool HasPassed(uint32_t now) const { return tick != kNone && static_cast<int32_t>(now - tick) > 0; }

 private:
  static constexpr uint32_t kNone = 0;

  uint32_t tick = kNone;
};

}  // namespace tamble
