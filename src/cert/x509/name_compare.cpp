/*
 * Compares names by their text. ReadPairs cuts a text into attributes and values, and
 * NormaliseNameText sorts and joins them, so that order, blanks around the signs and the case of
 * attribute names no longer matter. The equality tests and FindNameInList compare these normalised
 * forms, and fall back to the text as given when it does not parse. SplitNameList works apart from
 * this and resolves quotes and escapes, which the normalised form keeps.
 */
#include "cert/x509/name_compare.h"

#include "cert/der/oid_codec.h"
#include "cert/der/oid_names.h"
#include "framework/code_page.h"

namespace tamble {
namespace {

using TextPair = std::pair<std::string_view, std::string_view>;

constexpr TextPair kAttributeAliases[] = {{"S", "ST"}, {"EMAIL", "E"}, {"EMAILADDRESS", "E"}, {"TITLE", "T"}};

/// Takes "=", ",", a quoted text with its quotes, or the text up to one of those signs. Empty at the end.
std::string_view TakeToken(std::string_view& text) {
  text = TrimmedFront(text, " ");
  size_t end = 1;
  if (!text.starts_with('=') && !text.starts_with(',')) {
    const bool quoted = text.starts_with('"');
    // For a quoted text the search starts after the opening quote, and the closing one is added
    // below. A backslash takes the next character with it, so an escaped sign does not end the
    // token.
    end = quoted ? 1 : 0;
    while (end < text.size() && !Contains(quoted ? "\"" : "=,", text[end])) end += text[end] == '\\' ? 2 : 1;
    if (quoted) ++end;
  }
  const std::string_view token = TrimmedBack(text.substr(0, end), " ");
  text = TextFrom(text, end);
  return token;
}

Status AppendAttributeName(std::string_view token, PackedStringList& attributes) {
  constexpr std::string_view kOidPrefix = "OID.";
  if (StartsWithIgnoreCase(token, kOidPrefix) && IsDottedOid(token.substr(kOidPrefix.size()))) {
    token.remove_prefix(kOidPrefix.size());
  }
  ByteBuffer name;
  TRY(name.AssignString(AttributeOidToShortName(token)));
  // The aliases are listed in upper case and compared exactly, so this has to come first:
  // "emailAddress" and "Email" both end as "E".
  name.ToUpper();
  for (const auto& [alias, usual] : kAttributeAliases) {
    if (name.Equals(alias)) return attributes.AppendString(usual);
  }
  return attributes.AppendBytes(name);
}

/// kFailed for a text that is not a name.
Status ReadPairs(std::string_view text, PackedStringList& attributes, PackedStringList& values) {
  for (std::string_view attribute; !(attribute = TakeToken(text)).empty();) {
    if (TakeToken(text) != "=") return kFailed;
    std::string_view value = TakeToken(text);
    // In "CN=,O=b" the value is empty and its comma has just been taken, so no further separator
    // may be read. Elsewhere a sign other than a comma after the value fails: "CN=a OU=b" gives
    // the value "a OU" and then "=".
    if (value == ",") {
      value = {};
    } else if (const std::string_view end = TakeToken(text); !end.empty() && end != ",") {
      return kFailed;
    }
    TRY(AppendAttributeName(attribute, attributes));
    TRY(values.AppendString(value));
  }
  return kOk;
}

/// The normalised text, which lives in `storage`; the text itself when memory runs out.
std::string_view Normalised(std::string_view text, ByteBuffer& storage) {
  return NormaliseNameText(text, storage).Ok() ? storage.Text() : text;
}

bool ContainsIgnoreCase(std::string_view text, std::string_view part) {
  return !part.empty() && FindTextIgnoreCase(text, part) != kNotFound;
}

}  // namespace

Status NormaliseNameText(std::string_view text, ByteBufferBase& normalised) {
  PackedStringList attributes;
  PackedStringList values;
  if (ReadPairs(text, attributes, values).Failed()) return normalised.AssignString(text);

  Vector<TextPair> pairs;
  // The pairs are views into the two lists, which must stay unchanged until the result is joined.
  // Both lists grow together, so one index fits both.
  for (size_t i = 0; i < values.Count(); ++i) TRY(pairs.Append({attributes.At(i), values.At(i)}));
  // Sorts by attribute, then by value: "O=b, cn = a" becomes "CN=a,O=b", and two OU values compare
  // equal in either order.
  std::sort(pairs.begin(), pairs.end());

  normalised.Clear();
  for (const auto& [attribute, value] : pairs) {
    TRY(normalised.AppendAll({normalised.IsEmpty() ? "" : ",", attribute, '=', value}));
  }
  return kOk;
}

bool NamesEqual(std::string_view a, std::string_view b) {
  ByteBuffer storage[2];
  return Normalised(a, storage[0]) == Normalised(b, storage[1]);
}

bool NamesEqualIgnoreCase(std::string_view a, std::string_view b) {
  ByteBuffer storage[2];
  return EqualsIgnoreCase(Normalised(a, storage[0]), Normalised(b, storage[1]));
}

size_t FindNameInList(const PackedStringList& names, std::string_view name) {
  const bool any = name.empty() || name == "*";
  // One buffer holds the wanted name for the whole search; the other is reused for each entry, so
  // its view lasts one round only.
  ByteBuffer storage[2];
  const std::string_view wanted = Normalised(name, storage[0]);
  ByteBuffer wantedUtf8;
  AssignAnsiAsUtf8(wantedUtf8, wanted).Ignore();  // It is only one more spelling to try.

  size_t firstContaining = kNotFound;
  for (size_t i = 0; i < names.Count(); ++i) {
    const std::string_view entry = names.At(i);
    if (entry.empty()) continue;
    const std::string_view normal = Normalised(entry, storage[1]);
    if (any || EqualsIgnoreCase(entry, name) || EqualsIgnoreCase(normal, wanted)) return i;
    if (!wantedUtf8.IsEmpty() && wantedUtf8.EqualsIgnoreCase(normal)) return i;
    if (ContainsIgnoreCase(entry, name) || ContainsIgnoreCase(normal, wanted)) {
      // The search goes on, as a later equal entry wins: for "CN=a" in "CN=ab", "CN=a" the result
      // is 1. The minimum keeps the first partial match.
      firstContaining = std::min(firstContaining, i);
    }
  }
  return firstContaining;
}

Status SplitNameList(std::string_view text, PackedStringList& entries) {
  ByteBuffer entry;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    // Up to two characters after a backslash; at the end of the text there are none, and the
    // backslash is kept as an ordinary character.
    const std::string_view escaped = text[i] == '\\' ? text.substr(i + 1, 2) : "";
    if (!escaped.empty() && Contains(",=+<>#:;\\\"", escaped[0])) {
      TRY(entry.AppendByte(text[++i]));
    } else if (escaped.size() == 2 && IsHexDigit(escaped[0]) && IsHexDigit(escaped[1])) {
      // "\2C" adds a comma as data: escapes are handled before the tests for quotes and commas, so
      // it does not split the entry.
      TRY(entry.AppendByte(HexPairToByte(escaped)));
      i += 2;
    } else if (text[i] == '"') {
      quoted = !quoted;
    } else if (text[i] == ',' && !quoted) {
      TRY(entries.AppendString(Trimmed(entry.Text())));
      entry.Clear();
    } else {
      TRY(entry.AppendByte(text[i]));
    }
  }
  entry.TrimWhitespace();
  // An empty last piece is dropped, while one before a comma is kept: "a,,b," gives "a", "" and
  // "b".
  return entry.IsEmpty() ? kOk : entries.AppendBytes(entry);
}

}  // namespace tamble
