/*
 * Converts between ASN.1 times and formatted text. Decoding consumes the text from the front into
 * DateFields, checks that the date exists, and then formats it. DecodeValidityTime first insists
 * on one exact form for each tag, while DecodeAsn1Time also takes shortened times, fractions and
 * offsets. EncodeAsn1Time works on the text directly and does not check it.
 */
#include "cert/der/asn1_time.h"

#include "framework/date_format.h"

namespace tamble {
namespace {

/// Two-digit years run from 1950 to 2049.
constexpr int32_t kFirstLongYear = 2050;
constexpr int32_t kYearsPerCentury = 100;

/// Takes `count` digits off the text, if it starts with that many.
bool TakeDigits(std::string_view& text, size_t count, int32_t& value) {
  // Near the end substr returns fewer characters, which the size check catches. On failure the
  // text is not moved, so callers can try an optional field and carry on.
  const std::string_view digits = text.substr(0, count);
  if (digits.size() < count || !std::all_of(digits.begin(), digits.end(), IsDigit)) return false;
  value = ParseInt(digits);
  text.remove_prefix(count);
  return true;
}

bool TakeYear(std::string_view& text, uint8_t tag, int32_t& year) {
  if (tag == tag::kGeneralizedTime) return TakeDigits(text, 4, year);
  if (tag != tag::kUtcTime || !TakeDigits(text, 2, year)) return false;
  // The base is 2050 / 100 * 100 = 2000. So 49 gives 2049, while 50 gives 2050, which is not below
  // the limit and becomes 1950.
  year += kFirstLongYear / kYearsPerCentury * kYearsPerCentury;
  if (year >= kFirstLongYear) year -= kYearsPerCentury;
  return true;
}

bool TakeFields(std::string_view& text, uint8_t tag, DateFields& date) {
  if (!TakeYear(text, tag, date.year) || !TakeDigits(text, 2, date.month) || !TakeDigits(text, 2, date.day) ||
      !TakeDigits(text, 2, date.hour)) {
    return false;
  }
  // Seconds are tried only after minutes. Either may be absent, which is no error.
  if (TakeDigits(text, 2, date.minute)) TakeDigits(text, 2, date.second);
  if (!text.starts_with('.')) return true;
  text.remove_prefix(1);
  // The weights run 100, 10, 1 and then 0, so .1234 adds 123 and further digits are consumed
  // without effect.
  for (int32_t digit = 0, weight = 100; TakeDigits(text, 1, digit); weight /= 10) date.millisecond += digit * weight;
  return true;
}

/// Brings the date to UTC by a sign and hhmm.
bool RemoveOffset(std::string_view offset, DateFields& date) {
  // An offset tells how far local time is ahead of UTC, so it is taken away: +0230 adds -150
  // minutes. The caller must pass text that starts with a sign, as one character is removed
  // unseen.
  const int32_t sign = offset.starts_with('+') ? -1 : 1;
  offset.remove_prefix(1);
  int32_t hours = 0;
  int32_t minutes = 0;
  return TakeDigits(offset, 2, hours) && TakeDigits(offset, 2, minutes) && offset.empty() &&
         AddMinutesToDate(date, sign * (hours * 60 + minutes));
}

bool Exists(const DateFields& date) { return DateFieldsToUnixMs(date).has_value(); }

}  // namespace

Status DecodeValidityTime(const BerElement& time, ByteBufferBase& text) {
  if (!time.IsPresent()) return kDerBadElement;
  // RFC 5280, 4.1.2.5: YYMMDDHHMMSSZ or YYYYMMDDHHMMSSZ, seconds always, no fraction, no offset.
  constexpr size_t kShortLength = 13;
  constexpr size_t kLongLength = 15;
  std::string_view rest = AsText(time.Content());
  // Any tag but UTCTime gets the long form here; TakeYear then refuses those that are not
  // GeneralizedTime.
  const size_t length = time.Tag() == tag::kUtcTime ? kShortLength : kLongLength;
  DateFields date;
  // With all but the last character known to be digits, TakeFields finds minutes and seconds
  // present and stops at the Z.
  if (rest.size() != length || !ConsistsOf(rest.substr(0, length - 1), IsDigit) || !rest.ends_with('Z') ||
      !TakeFields(rest, time.Tag(), date) || !Exists(date)) {
    return kDerBadContent;
  }
  return FormatDateTime(text, kCertificateTimeFormat, date);
}

Status DecodeAsn1Time(const BerElement& time, ByteBufferBase& text, std::string_view format, bool toLocalTime,
                      bool* isUtc) {
  if (!time.IsPresent()) return kDerBadElement;
  std::string_view rest = AsText(time.Content());
  DateFields date;
  if (!TakeFields(rest, time.Tag(), date) || !Exists(date)) return kDerBadContent;

  const std::string_view offset = TextFrom(rest, rest.find_first_of("+-"));
  if (!offset.empty() && !RemoveOffset(offset, date)) return kDerBadContent;
  // A time with neither Z nor an offset has no known zone, so it is formatted unchanged even when
  // local time is asked for.
  const bool utc = !offset.empty() || rest.ends_with('Z');
  if (isUtc != nullptr) *isUtc = utc;
  if (utc && toLocalTime && !SystemTimeToLocal(date)) return kDerBadContent;
  return FormatDateTime(text, format, date);
}

Status EncodeAsn1Time(std::string_view text, DerWriter& writer) {
  const bool longYear = ParseInt(text.substr(0, 4)) >= kFirstLongYear;
  ByteBuffer content;
  // The short form drops the century: 20491231235959 becomes 491231235959Z. The text must already
  // be in UTC, because Z is added regardless.
  TRY(content.AppendAll({longYear ? text : TextFrom(text, 2), 'Z'}));
  return DerAppendElement(writer, content, longYear ? tag::kGeneralizedTime : tag::kUtcTime);
}

}  // namespace tamble
