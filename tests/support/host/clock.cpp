// Stands in for the Windows clock in the host build: the real time, in a zone that is UTC all year.

#include <chrono>

#include "framework/date_time.h"

namespace tamble {

int64_t UtcNowUnixMicroseconds() {
  return std::chrono::system_clock::now().time_since_epoch() / std::chrono::microseconds(1);
}

ZoneOffset GetZoneOffset() { return {}; }

bool SystemTimeToLocal(DateFields& date, bool /*byRulesOfThatDate*/) { return AddMinutesToDate(date, 0); }

}  // namespace tamble
