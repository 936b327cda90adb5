#include "framework/date_time.h"

#include <chrono>

namespace tamble {
namespace {

namespace chrono = std::chrono;

constexpr int32_t kLastYear = 30827;  // Of a SYSTEMTIME.

constexpr bool InRange(int32_t value, int32_t first, int32_t last) { return value >= first && value <= last; }

}  // namespace

DateFields UnixMsToDateFields(int64_t time) {
  const chrono::sys_time<chrono::milliseconds> instant{chrono::milliseconds(time)};
  const chrono::sys_days midnight = chrono::floor<chrono::days>(instant);
  const chrono::year_month_day date(midnight);
  const int64_t sinceMidnight = (instant - midnight).count();
  return {
      .year = static_cast<int>(date.year()),
      .month = static_cast<int32_t>(unsigned{date.month()}),
      .day = static_cast<int32_t>(unsigned{date.day()}),
      .hour = static_cast<int32_t>(sinceMidnight / kMsPerHour),
      .minute = static_cast<int32_t>(sinceMidnight % kMsPerHour / kMsPerMinute),
      .second = static_cast<int32_t>(sinceMidnight % kMsPerMinute / kMsPerSecond),
      .millisecond = static_cast<int32_t>(sinceMidnight % kMsPerSecond),
      .weekday = static_cast<int32_t>(chrono::weekday(midnight).c_encoding()),
  };
}

std::optional<int64_t> DateFieldsToUnixMs(const DateFields& date) {
  if (!InRange(date.year, 1, kLastYear) || !InRange(date.month, 1, 12) || !InRange(date.day, 1, 31) ||
      !InRange(date.hour, 0, 23) || !InRange(date.minute, 0, 59) || !InRange(date.second, 0, 59) ||
      !InRange(date.millisecond, 0, 999)) {
    return std::nullopt;
  }
  const chrono::year_month_day day = chrono::year(date.year) / date.month / date.day;
  if (!day.ok()) return std::nullopt;
  return chrono::sys_days(day).time_since_epoch().count() * kMsPerDay + date.hour * kMsPerHour +
         date.minute * kMsPerMinute + date.second * kMsPerSecond + date.millisecond;
}

bool AddMinutesToDate(DateFields& date, int64_t minutes) {
  const std::optional<int64_t> time = DateFieldsToUnixMs(date);
  if (time) date = UnixMsToDateFields(*time + minutes * kMsPerMinute);
  return time.has_value();
}

}  // namespace tamble
