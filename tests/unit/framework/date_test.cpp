// The pattern language. tests/system/test_framework.py compares the calendar with Python's.

#include <ctime>

#include "framework/date_format.h"
#include "support/test.h"

namespace tamble {
namespace {

TEST_CASE("Dates are written by a pattern") {
  // A field that has no name to show, such as month 13 or an unset weekday, leaves its pattern
  // letters in the text, as do unsupported widths such as "ff". The zone {0, -30} shows that the
  // sign must also come from the minutes when the hours are 0.
  const struct {
    std::string_view pattern;
    DateFields date;
    ZoneOffset zone;
    std::string_view text;
  } kCases[] = {
      {"ddd, d MMM yy H:m:s", {2024, 3, 5, 7, 8, 9, 0, 2}, {}, "Tue, 5 Mar 24 7:8:9"},
      {"ddd MMM hh:mm tt", {2024, 13, 5, 0}, {}, "ddd MMM 00:00 AM"},
      {"h a", {.hour = 13}, {}, "1 PM"},
      {"fff ffff ffffff ff yyy", {.millisecond = 42}, {}, "042 0420 042000 ff yyy"},
      {"'d\\'d'zzz 'open", {}, {-3, -30}, "d\\'d-03:30 open"},
      {"zzz", {}, {0, -30}, "-00:30"},
  };
  for (const auto& c : kCases) {
    ByteBuffer out;
    REQUIRE_OK(FormatDateFields(out, c.pattern, c.date, c.zone));
    CHECK(out.Text() == c.text);
  }
}

TEST_CASE("Dates are read by a pattern") {
  // Two-digit years turn at 50: 49 is 2049 and 50 is 1950. The weekday is taken as written, for 5
  // March 2049 is a Friday. 4294967297 is 2^32 + 1 and must not wrap round to 1. Empty fields mean
  // that parsing fails.
  const struct {
    std::string_view pattern, text, fields;
  } kCases[] = {
      {"ddd, d MMM yy", "Sat, 5 Mar 49", "Sat 2049-3-5 0:0.000 +00:00"},
      {"yy'T'HH'T'm", "50T00'T'7", "ddd 1950-0-0 0:7.000 +00:00"},
      {"hh tt f zzz", "12 AM 5 NZDT", "ddd 0000-0-0 0:0.500 +13:00"},
      {"hh tt ffffff zzz", "12 PM 123456 -0330", "ddd 0000-0-0 12:0.123 -03:30"},
      {"h tt zzz", "1 PM UTC", "ddd 0000-0-0 13:0.000 +00:00"},
      {"H", "0", ""},
      {"H", "4294967297", ""},
      {"MM", "13", ""},
      {"MMM", "mar", ""},
      {"yyyy", "202", ""},
      {"yyyy", "20245", ""},
      {"zzz", "+24:00", ""},
  };
  for (const auto& c : kCases) {
    CAPTURE(c.text);
    DateFields date;
    ZoneOffset zone;
    ByteBuffer out;
    if (ParseDateFields(c.text, c.pattern, date, zone))
      REQUIRE_OK(FormatDateFields(out, "ddd yyyy-M-d H:m.fff zzz", date, zone));
    CHECK(out.Text() == c.fields);
  }
  // Midnight PST is 08:00 UTC, yet the result is exactly one day: the zone is read but does not
  // shift the time.
  CHECK(ParseDateTime("19700102 PST", "yyyyMMdd zzz") == kMsPerDay);
}

TEST_CASE("The clock, the zone and day arithmetic agree") {
  // The weekday is not given here, but the result must carry 1, as 1 January 2024 is a Monday.
  DateFields date = {2023, 12, 31, 23, 30};
  REQUIRE(AddMinutesToDate(date, 45));
  CHECK(date == DateFields{2024, 1, 1, 0, 15, 0, 0, 1});
  CHECK(SystemTimeToLocal(date, true));

  ByteBuffer text;
  REQUIRE_OK(FormatDateDaysFromNow(-2, text, "yyyyMMddHHmmss"));
  // A failed parse becomes 0, which is decades away and fails the check below.
  const int64_t seconds = ParseDateTime(text.Text(), "yyyyMMddHHmmss").value_or(0) / kMsPerSecond;
  CHECK(std::abs(std::time(nullptr) - 2 * 86400 - seconds) < 60);
}

}  // namespace
}  // namespace tamble
