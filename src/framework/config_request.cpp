/*
 * Splits a Config request into keyword, index and value, and reads the value as a number or a
 * flag. From `Key[2]Name = "a b"`, Parse() joins the keyword around the index and gets KeyName, 2
 * and a b.
 */
#include "framework/config_request.h"

namespace tamble {
namespace {

int64_t ParseSettingInt64(std::string_view text) {
  return StartsWithIgnoreCase(text, "0x") ? ParseHexInt64(text.substr(2)) : ParseInt64(text);
}

bool IsTrueWord(const ByteBuffer& value) { return value.EqualsIgnoreCase("true") || value.EqualsIgnoreCase("yes"); }

std::string_view Unquoted(std::string_view value) {
  // The closing quote is optional, and a lone quote gives an empty value.
  if (!value.starts_with('"')) return value;
  value.remove_prefix(1);
  if (value.ends_with('"')) value.remove_suffix(1);
  return value;
}

}  // namespace

Status ConfigRequest::Parse(std::string_view text) {
  *this = {};
  // An index may stand anywhere in the keyword. One that is never closed swallows the rest, which makes a query.
  while (!text.empty() && text.front() != '=') {
    const size_t stop = text.find_first_of("=[(");
    TRY(keyword.AppendString(text.substr(0, stop)));
    text = TextFrom(text, stop);
    if (text.empty() || text.front() == '=') break;
    const size_t close = text.find_first_of("])");
    if (close == kNotFound) {
      text = {};
      break;
    }
    const std::string_view inside = text.substr(1, close - 1);
    // With more than one index, the last one counts.
    index = ParseInt(inside);
    TRY(indexText.AssignString(Trimmed(inside, " ")));
    text.remove_prefix(close + 1);
  }
  // `Key=` is not a query: it sets an empty value.
  query = text.empty();
  const std::string_view valuePart = TextFrom(text, 1);
  if (valuePart.empty()) return kOk;  // Deliberate: without a value, the keyword keeps its blanks.
  keyword.TrimChar(' ');
  return value.AssignString(Unquoted(Trimmed(valuePart, " ")));
}

int32_t ConfigRequest::ValueAsInt() const { return IsTrueWord(value) ? 1 : ParseSettingInt(value.Text()); }

// The words "true" and "yes" get no special treatment here, unlike in ValueAsInt().
int64_t ConfigRequest::ValueAsInt64() const { return ParseSettingInt64(value.Text()); }

bool ConfigRequest::ValueAsBool() const { return IsTrueWord(value) || value.Equals("1"); }

// Keeps the low 32 bits, so "0xFFFFFFFF" becomes -1.
int32_t ParseSettingInt(std::string_view text) { return static_cast<int32_t>(ParseSettingInt64(text)); }

}  // namespace tamble
