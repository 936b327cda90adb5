#include "framework/text.h"

#include <algorithm>
#include <charconv>

namespace tamble {
namespace {

SplitText SplitAt(std::string_view text, size_t separator) {
  if (separator >= text.size()) return {.before = text};
  return {text.substr(0, separator), text.substr(separator + 1), true};
}

int64_t ParseSigned(std::string_view text, int base) {
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  uint64_t value = 0;
  for (const char c : text) {
    const int digit = HexDigitValue(c);
    if (digit < 0 || digit >= base) break;
    value = value * base + digit;
  }
  return static_cast<int64_t>(negative ? 0 - value : value);
}

}  // namespace

uint8_t HexPairToByte(std::string_view pair) {
  if (pair.size() < 2 || !IsHexDigit(pair[0]) || !IsHexDigit(pair[1])) return 0xFF;
  return static_cast<uint8_t>(HexDigitValue(pair[0]) * 16 + HexDigitValue(pair[1]));
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return ToLowerAscii(x) == ToLowerAscii(y); });
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

size_t FindTextIgnoreCase(std::string_view text, std::string_view part, size_t from) {
  if (part.size() > text.size()) return kNotFound;
  for (size_t i = from; i <= text.size() - part.size(); ++i) {
    if (StartsWithIgnoreCase(text.substr(i), part)) return i;
  }
  return kNotFound;
}

std::string_view TrimmedFront(std::string_view text, std::string_view set) {
  while (!text.empty() && Contains(set, text.front())) text.remove_prefix(1);
  return text;
}

std::string_view TrimmedBack(std::string_view text, std::string_view set) {
  while (!text.empty() && Contains(set, text.back())) text.remove_suffix(1);
  return text;
}

std::string_view Trimmed(std::string_view text, std::string_view set) {
  return TrimmedBack(TrimmedFront(text, set), set);
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsWhitespace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhitespace(text.back())) text.remove_suffix(1);
  return text;
}

SplitText SplitAtChar(std::string_view text, char separator) { return SplitAt(text, text.find(separator)); }

size_t FindOutsideQuotes(std::string_view text, std::string_view set) {
  char openQuote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (openQuote != 0) {
      if (c == '\\') ++i;
      if (c == openQuote) openQuote = 0;
    } else if (Contains(set, c)) {
      return i;
    } else if (c == '"' || c == '\'') {
      openQuote = c;
    }
  }
  return kNotFound;
}

SplitText SplitAtCharOutsideQuotes(std::string_view text, char separator) {
  return SplitAt(text, FindOutsideQuotes(text, {&separator, 1}));
}

SplitText SplitHeaderLine(std::string_view line) {
  if (!line.empty() && (IsWhitespace(line[0]) || static_cast<uint8_t>(line[0]) >= 0x80)) return SplitAt(line, 0);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) return {line.substr(0, i), TrimmedFront(line.substr(i + 1), " \t"), true};
  }
  return {.before = line};
}

int32_t ParseInt(std::string_view text) { return static_cast<int32_t>(ParseInt64(text)); }
int64_t ParseInt64(std::string_view text) { return ParseSigned(text, 10); }
int32_t ParseHexInt(std::string_view text) { return static_cast<int32_t>(ParseHexInt64(text)); }
int64_t ParseHexInt64(std::string_view text) { return ParseSigned(text, 16); }

std::optional<int64_t> ParseDecimal(std::string_view text) {
  int64_t value = 0;
  if (text.empty() || !ConsistsOf(text, IsDigit)) return std::nullopt;
  if (std::from_chars(text.begin(), text.end(), value).ec != std::errc()) return std::nullopt;
  return value;
}

uint32_t ParseHex32(std::string_view text) {
  uint32_t value = 0;
  for (const char c : text) value = value << 4 | (IsHexDigit(c) ? HexDigitValue(c) : c & 0x0F);
  return value;
}

}  // namespace tamble
