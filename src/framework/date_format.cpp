/*
 * Writes and reads dates by a pattern. Both directions cut the pattern into tokens with
 * TakeToken(): FormatDateFields() hands each to AppendToken(), and ParseDateFields() hands each to
 * ParseToken(), which takes the matching characters off the front of the text. A token that no
 * rule claims is literal text. The readers store into the date as they go, so a failed match may
 * leave it partly changed.
 */
#include "framework/date_format.h"

#include <cstdlib>

#include "framework/time_zone_names.h"

namespace tamble {
namespace {

constexpr std::string_view kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::string_view kWeekdayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

/// A letter that stands for a number: alone in as many digits as it takes, doubled in two.
struct NumberToken {
  char letter;
  int32_t DateFields::*field;
  // The range is checked only when reading.
  int32_t lowest;
  int32_t highest;
};

constexpr NumberToken kNumberTokens[] = {
    {'M', &DateFields::month, 1, 12}, {'d', &DateFields::day, 1, 31},    {'H', &DateFields::hour, 0, 23},
    {'h', &DateFields::hour, 0, 12},  {'m', &DateFields::minute, 0, 59}, {'s', &DateFields::second, 0, 59},
};

const NumberToken* FindNumberToken(std::string_view token) {
  for (const NumberToken& number : kNumberTokens) {
    // Longer runs such as "MMM" are not numbers and are left to the caller.
    if (token.size() <= 2 && token[0] == number.letter) return &number;
  }
  return nullptr;
}

struct Token {
  std::string_view text;
  /// What it stands for when it means nothing else: itself, or what is between its apostrophes.
  std::string_view literal;
};

Token TakeToken(std::string_view& pattern) {
  Token token;
  if (pattern[0] == '\'') {
    // A backslash keeps the next character from closing the literal and stays in the text itself.
    // Without a closing apostrophe the literal runs to the end of the pattern, where substr()
    // clamps a `close` that lies beyond it.
    size_t close = 1;
    while (close < pattern.size() && pattern[close] != '\'') close += pattern[close] == '\\' ? 2 : 1;
    token = {pattern.substr(0, close + 1), pattern.substr(1, close - 1)};
  } else {
    token.text = token.literal = pattern.substr(0, pattern.find_first_not_of(pattern[0]));
  }
  pattern.remove_prefix(token.text.size());
  return token;
}

// Writing.

Status AppendZeroPadded(ByteBufferBase& out, int32_t value, size_t width) {
  const TextPiece digits(value);
  // min() keeps the subtraction from wrapping when the number is the wider one: in width 2, 7
  // gives 07 and 123 stays 123.
  TRY(out.AppendRepeated(width - std::min(width, digits.Text().size()), '0'));
  return out.AppendString(digits.Text());
}

/// A name that does not exist leaves the token as it is.
Status AppendName(ByteBufferBase& out, std::span<const std::string_view> names, int64_t index, std::string_view token) {
  return out.AppendString(index >= 0 && index < std::ssize(names) ? names[static_cast<size_t>(index)] : token);
}

Status AppendZone(ByteBufferBase& out, ZoneOffset zone) {
  // Either part may carry the sign, because zero hours cannot: {0, -30} gives -00:30.
  TRY(out.AppendByte(zone.hours < 0 || zone.minutes < 0 ? '-' : '+'));
  TRY(AppendZeroPadded(out, std::abs(zone.hours), 2));
  TRY(out.AppendByte(':'));
  return AppendZeroPadded(out, std::abs(zone.minutes), 2);
}

Status AppendToken(ByteBufferBase& out, const Token& token, const DateFields& date, ZoneOffset zone) {
  const std::string_view text = token.text;
  if (const NumberToken* number = FindNumberToken(text)) {
    const int32_t value = date.*number->field;
    // On the 12-hour clock 13 to 23 become 1 to 11, while midnight stays 0.
    return AppendZeroPadded(out, number->letter == 'h' && value > 12 ? value - 12 : value, text.size());
  }
  if (text == "yyyy") return AppendZeroPadded(out, date.year, 4);
  if (text == "yy") return AppendZeroPadded(out, date.year % 100, 2);
  if (text == "MMM") return AppendName(out, kMonthNames, int64_t{date.month} - 1, text);
  if (text == "ddd") return AppendName(out, kWeekdayNames, date.weekday, text);
  if (text == "tt" || text == "a") return out.AppendString(date.hour < 12 ? "AM" : "PM");
  if (text == "zzz") return AppendZone(out, zone);
  if (text == "fff" || text == "ffff" || text == "ffffff") {
    TRY(AppendZeroPadded(out, date.millisecond, 3));
    // The date holds nothing finer than milliseconds, so 7 written as "ffff" is 0070.
    return out.AppendRepeated(text.size() - 3, '0');
  }
  return out.AppendString(token.literal);
}

// Reading. Each reader takes what it reads off the front of `text`.

bool Take(std::string_view& text, std::string_view expected) {
  if (!text.starts_with(expected)) return false;
  text.remove_prefix(expected.size());
  return true;
}

bool ParseFixedDigits(std::string_view& text, size_t count, int32_t& value) {
  const std::string_view digits = text.substr(0, count);
  // Near the end of the text substr() gives fewer characters than asked, hence the check of the
  // size.
  if (digits.size() != count || !std::all_of(digits.begin(), digits.end(), IsDigit)) return false;
  value = ParseInt(digits);
  return Take(text, digits);
}

bool ParseNumber(std::string_view& text, const NumberToken& number, size_t width, DateFields& date) {
  if (width == 1) {
    // A single letter takes the whole run of digits: "7" and "12" fit, while "123" fails instead
    // of being split.
    width = std::find_if_not(text.begin(), text.end(), IsDigit) - text.begin();
    if (text.starts_with('0') || width > 2) return false;
  }
  int32_t& value = date.*number.field;
  return ParseFixedDigits(text, width, value) && value >= number.lowest && value <= number.highest;
}

bool ParseName(std::string_view& text, std::span<const std::string_view> names, int32_t first, int32_t& value) {
  // Counts along with the names, so "Mar" with `first` at 1 gives 3.
  value = first;
  for (const std::string_view name : names) {
    if (Take(text, name)) return true;
    ++value;
  }
  return false;
}

bool ParseShortYear(std::string_view& text, int32_t& year) {
  if (!ParseFixedDigits(text, 2, year)) return false;
  // 49 is read as 2049 and 50 as 1950.
  year += year < 50 ? 2000 : 1900;
  return true;
}

bool ParseHalfOfDay(std::string_view& text, int32_t& hour) {
  // Adjusts the hour already read, so the pattern has to put it before "tt". Turning 12 into 0
  // first makes 12 AM 0 and 12 PM 12, while 3 PM is 15.
  if (hour == 12) hour = 0;
  if (Take(text, "AM")) return true;
  hour += 12;
  return Take(text, "PM");
}

bool ParseFraction(std::string_view& text, size_t digits, int32_t& millisecond) {
  if (!ParseFixedDigits(text, digits, millisecond)) return false;
  // Digits past the third are cut off, not rounded: 123456789 gives 123, and a single 5 gives 500.
  // Nine digits still fit in 32 bits.
  for (; digits > 3; --digits) millisecond /= 10;
  for (; digits < 3; ++digits) millisecond *= 10;
  return true;
}

bool ParseNumericZone(std::string_view& text, ZoneOffset& zone) {
  const bool west = Take(text, "-");
  if ((!west && !Take(text, "+")) || !ParseFixedDigits(text, 2, zone.hours) || zone.hours > 23) return false;
  // The colon is optional, so the result is ignored.
  Take(text, ":");
  if (!ParseFixedDigits(text, 2, zone.minutes) || zone.minutes > 59) return false;
  // Both parts take the sign, as AppendZone() expects: "-05:30" becomes {-5, -30}.
  if (west) zone = {-zone.hours, -zone.minutes};
  return true;
}

bool ParseTimeZone(std::string_view& text, ZoneOffset& zone) {
  std::string_view name;
  std::string_view offset;
  for (const TimeZoneName& row : kTimeZoneNames) {
    // The longest match wins, since one name may be the beginning of another.
    if (text.starts_with(row.name) && std::string_view(row.name).size() > name.size()) {
      name = row.name;
      offset = row.offset;
    }
  }
  // Without a name, taking the empty string succeeds and the offset is read off the text itself.
  // With one, the offset comes from the table and `text` has already moved past the name.
  return Take(text, name) && ParseNumericZone(name.empty() ? text : offset, zone);
}

bool ParseToken(std::string_view& text, const Token& token, DateFields& date, ZoneOffset& zone) {
  const size_t width = token.text.size();
  if (const NumberToken* number = FindNumberToken(token.text)) return ParseNumber(text, *number, width, date);
  if (token.text == "yyyy") return ParseFixedDigits(text, width, date.year);
  if (token.text == "yy") return ParseShortYear(text, date.year);
  if (token.text == "MMM") return ParseName(text, kMonthNames, 1, date.month);
  if (token.text == "ddd") return ParseName(text, kWeekdayNames, 0, date.weekday);
  if (token.text == "tt") return ParseHalfOfDay(text, date.hour);
  if (token.text == "zzz") return ParseTimeZone(text, zone);
  // A run of five, seven or eight letters is literal text.
  if (token.text[0] == 'f' && (width <= 4 || width == 6 || width == 9))
    return ParseFraction(text, width, date.millisecond);
  // The token as the pattern spells it is tried first, so a quoted T matches with its apostrophes
  // or without.
  return Take(text, token.text) || Take(text, token.literal);
}

}  // namespace

Status FormatDateFields(ByteBufferBase& out, std::string_view pattern, const DateFields& date, ZoneOffset zone) {
  while (!pattern.empty()) TRY(AppendToken(out, TakeToken(pattern), date, zone));
  return kOk;
}

Status FormatDateTime(ByteBufferBase& out, std::string_view pattern, const DateFields& date) {
  out.Clear();
  // The local zone is looked up only when the pattern asks for it.
  return FormatDateFields(out, pattern, date, Contains(pattern, "zzz") ? GetZoneOffset() : ZoneOffset());
}

Status FormatDateDaysFromNow(int64_t days, ByteBufferBase& out, std::string_view pattern) {
  constexpr int64_t kMostDays = 10'000'000;  // Keeps the year within the calendar's range.
  // Checked before the multiplication below, which much larger values would overflow.
  if (days < -kMostDays || days > kMostDays) return kOutOfRange;
  DateFields date = UnixMsToDateFields(UtcNowUnixMs() + days * kMsPerDay);
  date.millisecond = 0;
  // -1 is outside the weekday names, so AppendName() writes "ddd" as it stands.
  date.weekday = -1;
  return FormatDateTime(out, pattern, date);
}

bool ParseDateFields(std::string_view text, std::string_view pattern, DateFields& date, ZoneOffset& zone) {
  while (!pattern.empty()) {
    if (!ParseToken(text, TakeToken(pattern), date, zone)) return false;
  }
  // Text left over after the last token is a mismatch.
  return text.empty();
}

std::optional<int64_t> ParseDateTime(std::string_view text, std::string_view pattern) {
  DateFields date;
  ZoneOffset zone;
  return ParseDateFields(text, pattern, date, zone) ? DateFieldsToUnixMs(date) : std::nullopt;
}

}  // namespace tamble
