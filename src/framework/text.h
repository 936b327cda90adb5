#pragma once

// Comparing, trimming, splitting and reading numbers from byte texts. Only ASCII letters have a case here, whatever
// the user's locale.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "framework/memory.h"

namespace tamble {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr bool IsAsciiLetter(char c) { return ToLowerAscii(c) >= 'a' && ToLowerAscii(c) <= 'z'; }
/// The blank and every control character below it.
constexpr bool IsWhitespace(char c) { return static_cast<uint8_t>(c) <= ' '; }

/// What the XML and JSON readers pass over.
inline constexpr std::string_view kMarkupBlanks = " \t\n\f\r";

/// 0 to 15, or -1 for any other character.
constexpr int HexDigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  const char lower = ToLowerAscii(c);
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}
constexpr bool IsHexDigit(char c) { return HexDigitValue(c) >= 0; }

/// Whether the text is not empty and `test` holds for each of its characters.
constexpr bool ConsistsOf(std::string_view text, bool (&test)(char)) {
  return !text.empty() && std::all_of(text.begin(), text.end(), test);
}

/// The byte that the first two characters spell; 0xFF unless both are hex digits.
uint8_t HexPairToByte(std::string_view pair);

/// What follows `position`; empty beyond the end, where substr() would abort.
constexpr std::string_view TextFrom(std::string_view text, size_t position) {
  return position < text.size() ? text.substr(position) : std::string_view();
}

constexpr bool Contains(std::string_view text, std::string_view part) { return text.find(part) != kNotFound; }
constexpr bool Contains(std::string_view text, char c) { return text.find(c) != kNotFound; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix);
/// The first index at or after `from` where `part` starts, or kNotFound.
size_t FindTextIgnoreCase(std::string_view text, std::string_view part, size_t from = 0);
/// The first character of `set` outside single or double quotes, or kNotFound. Inside them, a backslash escapes.
size_t FindOutsideQuotes(std::string_view text, std::string_view set);

/// The text without the characters of `set` at its start, at its end, or at both.
std::string_view TrimmedFront(std::string_view text, std::string_view set);
std::string_view TrimmedBack(std::string_view text, std::string_view set);
std::string_view Trimmed(std::string_view text, std::string_view set);
/// The text without white space at either end.
std::string_view Trimmed(std::string_view text);

/// The two sides of a separator. Without one, `before` is the whole text.
struct SplitText {
  std::string_view before;
  std::string_view after;
  bool found = false;
};

SplitText SplitAtChar(std::string_view text, char separator);
SplitText SplitAtCharOutsideQuotes(std::string_view text, char separator);
/// Name and value of a header line. A continuation line has an empty name, and its value is all but its first byte.
SplitText SplitHeaderLine(std::string_view line);

// Lenient number readers: an optional sign, then digits up to the first other character. No blanks are skipped, no
// digits give 0 and an overflow wraps, so a length from a peer needs checks of its own.

int32_t ParseInt(std::string_view text);
int64_t ParseInt64(std::string_view text);
int32_t ParseHexInt(std::string_view text);
int64_t ParseHexInt64(std::string_view text);
/// Reads the whole text, without a sign; a character that is no hex digit gives its own low four bits.
uint32_t ParseHex32(std::string_view text);

/// The strict reader, for a length from a peer: decimal digits and nothing else. An empty text, a sign, a blank or a
/// value beyond int64_t gives nullopt.
std::optional<int64_t> ParseDecimal(std::string_view text);

}  // namespace tamble
