#pragma once

// Clocks and calendar arithmetic. A time value counts milliseconds since 1970-01-01 00:00 UTC.

#include <cstdint>
#include <optional>

namespace tamble {

inline constexpr int64_t kMicrosecondsPerMs = 1000;
inline constexpr int64_t kMsPerSecond = 1000;
inline constexpr int64_t kMsPerMinute = 60 * kMsPerSecond;
inline constexpr int64_t kMsPerHour = 60 * kMsPerMinute;
inline constexpr int64_t kMsPerDay = 24 * kMsPerHour;

struct DateFields {
  int32_t year = 0;
  int32_t month = 0;  ///< 1 to 12.
  int32_t day = 0;    ///< From 1.
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t millisecond = 0;
  int32_t weekday = -1;  ///< 0 is Sunday; -1 is not known.

  bool operator==(const DateFields&) const = default;
};

/// East of UTC is positive. Both numbers carry the sign.
struct ZoneOffset {
  int32_t hours = 0;
  int32_t minutes = 0;
};

// FILETIME counts units of 100 ns since 1601.
inline constexpr int64_t kMsFrom1601To1970 = 11644473600000;
inline constexpr int64_t kFileTimeUnitsPerMs = 10000;
constexpr int64_t UnixMsToFileTime(int64_t time) { return (time + kMsFrom1601To1970) * kFileTimeUnitsPerMs; }
constexpr int64_t FileTimeToUnixMs(int64_t fileTime) { return fileTime / kFileTimeUnitsPerMs - kMsFrom1601To1970; }

DateFields UnixMsToDateFields(int64_t time);
/// Nothing for a date or a time of day that does not exist. The weekday is not looked at.
std::optional<int64_t> DateFieldsToUnixMs(const DateFields& date);

/// These leave a date that does not exist as it is, and return false.
bool AddMinutesToDate(DateFields& date, int64_t minutes);
inline bool AddHoursToDate(DateFields& date, int64_t hours) { return AddMinutesToDate(date, hours * 60); }

// The system's clock and zone (platform/clock.cpp; the host build has a stand-in).

int64_t UtcNowUnixMicroseconds();
inline int64_t UtcNowUnixMs() { return UtcNowUnixMicroseconds() / kMicrosecondsPerMs; }
/// The local zone's standard offset, without daylight saving.
ZoneOffset GetZoneOffset();
/// Turns UTC into local time, by the offset in force now or by the zone's rules for that date. False on failure.
bool SystemTimeToLocal(DateFields& date, bool byRulesOfThatDate = false);

/// Milliseconds since 1601.
inline int64_t UtcNowMs() { return UtcNowUnixMs() + kMsFrom1601To1970; }
inline DateFields GetUtcNowFields() { return UnixMsToDateFields(UtcNowUnixMs()); }

}  // namespace tamble
