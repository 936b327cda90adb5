#include <bit>

#include "framework/date_time.h"
#include "framework/platform/windows.h"

namespace tamble {
namespace {

bool ToLocalByRules(const FILETIME& utc, FILETIME& local) {
  SYSTEMTIME utcFields;
  SYSTEMTIME localFields;
  return FileTimeToSystemTime(&utc, &utcFields) && SystemTimeToTzSpecificLocalTime(nullptr, &utcFields, &localFields) &&
         SystemTimeToFileTime(&localFields, &local);
}

}  // namespace

int64_t UtcNowUnixMicroseconds() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return (std::bit_cast<int64_t>(now) - UnixMsToFileTime(0)) / (kFileTimeUnitsPerMs / kMicrosecondsPerMs);
}

ZoneOffset GetZoneOffset() {
  TIME_ZONE_INFORMATION zone = {};
  GetTimeZoneInformation(&zone);
  return {-zone.Bias / 60, -zone.Bias % 60};
}

bool SystemTimeToLocal(DateFields& date, bool byRulesOfThatDate) {
  const std::optional<int64_t> time = DateFieldsToUnixMs(date);
  if (!time) return false;
  const auto utc = std::bit_cast<FILETIME>(UnixMsToFileTime(*time));
  FILETIME local;
  if (!(byRulesOfThatDate && ToLocalByRules(utc, local)) && !FileTimeToLocalFileTime(&utc, &local)) return false;
  date = UnixMsToDateFields(FileTimeToUnixMs(std::bit_cast<int64_t>(local)));
  return true;
}

}  // namespace tamble
