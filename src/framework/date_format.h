#pragma once

// Dates written and read by a pattern. A run of one letter is a token:
//
//     yyyy yy      year            H HH    hour            tt    AM or PM (also "a" when writing)
//     M MM MMM     month, name     h hh    12-hour clock   zzz   zone offset
//     d dd ddd     day, weekday    m mm    minute          fff   milliseconds; also ffff and ffffff
//                                  s ss    second
//
// Any other run, and text between apostrophes, stands for itself.

#include "framework/byte_buffer.h"
#include "framework/date_time.h"

namespace tamble {

/// Appends the pattern's expansion.
Status FormatDateFields(ByteBufferBase& out, std::string_view pattern, const DateFields& date, ZoneOffset zone);
/// Replaces `out`; "zzz" is the local zone.
Status FormatDateTime(ByteBufferBase& out, std::string_view pattern, const DateFields& date);
/// The present UTC time plus some days, to the second.
Status FormatDateDaysFromNow(int64_t days, ByteBufferBase& out, std::string_view pattern);

/// True when the whole text matches the whole pattern. Fields that the pattern lacks are left alone.
/// The one-letter tokens take no leading zero.
bool ParseDateFields(std::string_view text, std::string_view pattern, DateFields& date, ZoneOffset& zone);
/// Nothing when the text does not match or the date does not exist. Deliberately, a zone in the text is not applied.
std::optional<int64_t> ParseDateTime(std::string_view text, std::string_view pattern);

}  // namespace tamble
