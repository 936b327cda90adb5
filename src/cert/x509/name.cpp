/*
 * Converts distinguished names between DER and text, and finds one attribute in the DER. Both
 * readers go through ForEachAttribute, which checks the structure and hands each decoded attribute
 * to a visitor. The other direction cuts the text at "=" and at commas outside quotes, and writes
 * each piece as a relative name of its own, so attributes that shared one in DER do not come back
 * as they were. Output is produced on the way, so a failure can leave part of it behind.
 */
#include "cert/x509/name.h"

#include "cert/der/oid_codec.h"
#include "cert/der/oid_names.h"
#include "framework/unicode.h"

namespace tamble {
namespace {

/// Mail addresses, domain components and unstructured names.
constexpr std::string_view kIa5Attributes[] = {"1.2.840.113549.1.9.1", "0.9.2342.19200300.100.1.25",
                                               "0.9.2342.19200300.100.1.3", "1.2.840.113549.1.9.2"};

// The type as dotted text, and the value without its DER header. Only a BMPString is converted;
// the content of other string types is kept byte for byte.
struct Attribute {
  ByteBuffer oid;
  ByteBuffer value;
};

/// A BMPString becomes UTF-8, or one byte for each character when all of them fit that.
Status NarrowBmpString(ByteBuffer& value) {
  if (value.Length() % 2 != 0) return kDerBadContent;
  const size_t count = value.Length() / 2;
  for (size_t i = 0; i < count; ++i) {
    // A single character above 0xFF sends the whole value to UTF-8. Otherwise 00 41 00 E9 becomes
    // 41 E9, which is not UTF-8; WriteValue relies on that to choose BMPString again.
    if (value.View()[2 * i] != 0) return Utf16BeToUtf8(value);
  }
  // Works in place: byte 2i + 1 is never before byte i, so nothing is overwritten before it is
  // read.
  for (size_t i = 0; i < count; ++i) value.SetByteAt(i, value.View()[2 * i + 1]);
  value.Truncate(count);
  return kOk;
}

/// AttributeTypeAndValue ::= SEQUENCE { type OBJECT IDENTIFIER, value ANY } (RFC 5280, 4.1.2.4).
Status ReadAttribute(const BerElement& element, Attribute& attribute) {
  Asn1Node pair;
  TRY(pair.ParseAs(tag::kSequence, element));
  TRY(pair.Child(0).ReadOid(attribute.oid));
  TRY(pair.Child(1).ReadContent(attribute.value));
  if (pair.ChildCount() != 2) return kDerBadContent;
  return pair.Child(1).Tag() == tag::kBmpString ? NarrowBmpString(attribute.value) : kOk;
}

/// Calls `visit(attribute, opensRelativeName)` for each attribute of a Name ::= SEQUENCE OF RelativeDistinguishedName,
/// each a SET SIZE (1..MAX) OF AttributeTypeAndValue. Anything else is no name, so that no two readers see two.
template <class Visitor>
Status ForEachAttribute(ByteView name, Visitor visit) {
  Asn1Node relativeNames;
  TRY(relativeNames.ParseAs(tag::kSequence, name));
  for (const BerElement& relativeName : relativeNames) {
    Asn1Node members;
    TRY(members.ParseAs(tag::kSet, relativeName));
    if (members.ChildCount() == 0) return kDerBadContent;
    bool first = true;
    for (const BerElement& member : members) {
      Attribute attribute;
      TRY(ReadAttribute(member, attribute));
      // True for the first attribute of each SET only. A failure from the visitor ends the walk
      // and is returned.
      TRY(visit(attribute, std::exchange(first, false)));
    }
  }
  return kOk;
}

// Used in both directions: NameDerToText adds quotes by this rule, and AssignUnquoted removes them
// only where the inner text meets it.
bool NeedsQuotes(std::string_view value) {
  return value.find_first_of(",+=#<>\"") != kNotFound || value.starts_with(' ') || value.ends_with(' ');
}

bool IsPrintable(char c) { return IsAsciiLetter(c) || IsDigit(c) || Contains(" '()+,-./:=?", c); }

/// Splits after a value: at the first comma outside double quotes.
SplitText SplitAfterValue(std::string_view text) {
  // An escaped quote is stepped over and does not switch the state. From `"Acme, Inc.", C=US` the
  // first part is `"Acme, Inc."` and the rest ` C=US`.
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i).starts_with("\\\"")) {
      ++i;
    } else if (text[i] == '"') {
      quoted = !quoted;
    } else if (text[i] == ',' && !quoted) {
      return {text.substr(0, i), text.substr(i + 1), true};
    }
  }
  return {text};
}

Status AssignUnquoted(std::string_view text, ByteBuffer& value) {
  // The length test keeps a lone quote from counting as both the opening and the closing one.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return value.AssignString(text);
  const std::string_view inner = text.substr(1, text.size() - 2);
  if (!NeedsQuotes(inner)) return value.AssignString(text);
  TRY(value.AssignString(inner));
  return value.ReplaceAllText("\\\"", "\"");
}

Status WriteValue(const Attribute& attribute, DerWriter& writer) {
  const ByteBuffer& value = attribute.value;
  if (std::all_of(value.begin(), value.end(), IsPrintable)) {
    const bool ia5 = std::count(std::begin(kIa5Attributes), std::end(kIa5Attributes), attribute.oid.Text()) != 0;
    return DerAppendElement(writer, value, ia5 ? tag::kIa5String : tag::kPrintableString);
  }
  if (IsUtf8(value)) return DerAppendElement(writer, value, tag::kUtf8String);
  // Bytes that are not UTF-8 are taken as one character each and get a zero high byte, so E9
  // becomes 00 E9. The header comes first and must already state the doubled length.
  TRY(DerAppendHeader(writer, tag::kBmpString, 2 * value.Length()));
  for (const char c : value.Text()) TRY(writer.output.AppendAll({'\0', c}));
  return kOk;
}

Status WriteRelativeName(std::string_view type, std::string_view value, DerWriter& writer) {
  Attribute attribute;
  ByteBuffer shortName;
  TRY(shortName.AssignString(type));
  // The blank that follows a comma in "CN=a, C=US" is still in front of the type here.
  TRY(shortName.ReplaceAllText(" ", ""));
  TRY(ShortNameToAttributeOid(shortName.Text(), attribute.oid));
  if (!IsDottedOid(attribute.oid.Text())) return kFailed;
  TRY(AssignUnquoted(value, attribute.value));

  // The type and value are settled before anything is opened, so an unknown attribute adds nothing
  // of its own to the writer.
  TRY(DerOpenConstructed(writer, tag::kSet));
  TRY(DerOpenConstructed(writer));
  TRY(DerAppendOid(writer, attribute.oid.Text()));
  TRY(WriteValue(attribute, writer));
  return DerCloseSeveral(writer, 2);
}

}  // namespace

Status NameDerToText(ByteView name, ByteBufferBase& text) {
  text.Clear();
  return ForEachAttribute(name, [&](Attribute& attribute, bool opensRelativeName) {
    if (!text.IsEmpty()) TRY(text.AppendString(opensRelativeName ? ", " : " "));
    TRY(attribute.value.ReplaceAllText("\"", "\\\""));
    const char* quote = NeedsQuotes(attribute.value.Text()) ? "\"" : "";
    return text.AppendAll({AttributeOidToShortName(attribute.oid.Text()), '=', quote, attribute.value, quote});
  });
}

Status NameTextToDer(std::string_view text, DerWriter& writer) {
  TRY(DerOpenConstructed(writer));
  // Blank text writes an empty SEQUENCE, and a comma at the end is accepted because nothing but
  // blanks follows it.
  while (!Trimmed(text, " ").empty()) {
    const SplitText type = SplitAtChar(text, '=');
    if (!type.found) return kFailed;
    const SplitText value = SplitAfterValue(type.after);
    TRY(WriteRelativeName(type.before, value.before, writer));
    text = value.after;
  }
  return DerCloseConstructed(writer);
}

Status FindNameAttribute(ByteView name, std::string_view oid, ByteBufferBase& value) {
  value.Clear();
  bool found = false;
  return ForEachAttribute(name, [&](const Attribute& attribute, bool) {
    // The walk goes on after a match, so a malformed later part still fails the whole call, even
    // though the value has been assigned by then.
    if (found || !attribute.oid.Equals(oid)) return kOk;
    found = true;
    return value.Assign(attribute.value);
  });
}

}  // namespace tamble
