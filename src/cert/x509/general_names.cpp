/*
 * Checks, prints and writes the GeneralNames of certificates. CheckGeneralNames is the strict path
 * and refuses malformed input, GeneralNamesToText makes readable text and passes over forms it has
 * no row for, and WriteGeneralName encodes a single prefixed entry. Printing and writing share one
 * table of prefixes, so a change to a prefix affects both.
 */
#include "cert/x509/general_names.h"

#include "cert/der/asn1_node.h"
#include "cert/x509/ip_address.h"
#include "cert/x509/name.h"

namespace tamble {
namespace {

struct NameForm {
  uint8_t tag;
  std::string_view prefix;
};

constexpr NameForm kForms[] = {{tag::Implicit(1), "email:"}, {kDnsNameTag, "dns:"},  {tag::Implicit(4), "dirname:"},
                               {tag::Implicit(6), "uri:"},   {kIpAddressTag, "ip:"}, {tag::Implicit(8), "rid:"}};
constexpr uint8_t kOtherNameTag = tag::Implicit(0);
// The low four bits hold the number of the form, which goes from 0 to 8. The bits for class and
// constructed encoding are dropped.
constexpr uint8_t kFormMask = 0x0F;
constexpr uint8_t kDirectoryNameTag = tag::Explicit(4);
constexpr size_t kIpv6AddressSize = 16;

/// The tags of the forms of a GeneralName: otherName, x400Address, directoryName and ediPartyName hold other elements.
constexpr uint8_t kGeneralNameTags[] = {tag::Explicit(0), tag::Implicit(1),  tag::Implicit(2),
                                        tag::Explicit(3), kDirectoryNameTag, tag::Explicit(5),
                                        tag::Implicit(6), kIpAddressTag,     tag::Implicit(8)};

Status CheckGeneralName(const BerElement& name) {
  if (!IsGeneralNameTag(name.Tag())) return kDerBadContent;
  const size_t size = name.Content().size();
  // An address is 4 or 16 bytes long. The form with a mask, 8 or 32 bytes as in name constraints,
  // is refused.
  if (name.Tag() == kIpAddressTag) return size == kIpv4AddressSize || size == kIpv6AddressSize ? kOk : kDerBadContent;
  if (name.Tag() != kDirectoryNameTag) return kOk;
  BerElement directoryName;
  ByteBuffer text;
  TRY(ReadOnlyInnerElement(name, directoryName));
  // The text is thrown away; the conversion only shows whether the directory name can be decoded.
  return NameDerToText(directoryName.Bytes(), text);
}

// The text ends before the first NUL byte, so the bytes "ab", NUL, "cd" give "ab".
std::string_view UpToNul(ByteView content) { return SplitAtChar(AsText(content), '\0').before; }

/// The string in the [0] of an otherName, such as a principal name.
std::string_view OtherNameValue(const BerElement& name) {
  Asn1Node fields;
  BerElement value;
  // An otherName holds an identifier and a value in an explicit [0]. Any other shape gives empty
  // text instead of a failure, so one odd name does not spoil the whole list.
  if (fields.Parse(name).Failed() || fields.ChildCount() != 2 || fields.Child(1).Tag() != tag::Explicit(0)) return {};
  return ReadInnerElement(fields.Child(1), value).Ok() ? UpToNul(value.Content()) : "";
}

Status AppendName(const BerElement& name, ByteBufferBase& text, bool withPrefix) {
  // Brings a constructed tag to the form used in the table: a directoryName arrives as 0xA4, the
  // mask leaves 4, and Implicit(4) is 0x84, the tag of the "dirname:" row.
  const uint8_t tag = tag::Implicit(name.Tag() & kFormMask);
  if (tag == kOtherNameTag) return text.AppendString(OtherNameValue(name));
  for (const NameForm& form : kForms) {
    if (form.tag != tag) continue;
    if (withPrefix) TRY(text.AppendString(form.prefix));
    const ByteView value = name.Content();
    if (tag != kIpAddressTag || value.size() != kIpv4AddressSize) return text.AppendString(UpToNul(value));
    return text.AppendFormat("%d.%d.%d.%d", value[0], value[1], value[2], value[3]);
  }
  // Forms without a row, such as x400Address, add nothing and are no error.
  return kOk;
}

}  // namespace

bool IsGeneralNameTag(uint8_t tag) {
  return std::count(std::begin(kGeneralNameTags), std::end(kGeneralNameTags), tag) != 0;
}

Status CheckGeneralNames(ByteView generalNames) {
  ByteReader in(generalNames);
  BerElement element;
  Asn1Node names;
  // The input must be exactly one element, so bytes after it are refused. The SEQUENCE must also
  // hold at least one name, as RFC 5280 demands.
  if (!ScanDerElement(in, element) || !in.AtEnd()) return kDerBadContent;
  TRY(names.ParseAs(tag::kSequence, element));
  if (names.ChildCount() == 0) return kDerBadContent;
  for (const BerElement& name : names) TRY(CheckGeneralName(name));
  return kOk;
}

Status GeneralNamesToText(ByteView generalNames, ByteBufferBase& text, bool withPrefixes) {
  text.Clear();
  Asn1Node names;
  TRY(names.Parse(generalNames));
  std::string_view separator;
  for (const BerElement& name : names) {
    TRY(text.AppendString(std::exchange(separator, withPrefixes ? "," : ", ")));
    TRY(AppendName(name, text, withPrefixes));
  }
  return kOk;
}

Status WriteGeneralName(DerWriter& writer, std::string_view entry) {
  entry = Trimmed(entry, " ");
  for (const NameForm& form : kForms) {
    // Prefixes are compared exactly, in lower case, and an entry that matches none of them fails
    // at the end.
    if (!entry.starts_with(form.prefix)) continue;
    const std::string_view value = entry.substr(form.prefix.size());
    if (form.tag != kIpAddressTag) return DerAppendElement(writer, AsBytes(value), form.tag);
    ByteBuffer address;
    TRY(ParseIpLiteral(value, address));
    return address.Length() == kIpv4AddressSize ? DerAppendElement(writer, address, form.tag) : kFailed;
  }
  return kFailed;
}

}  // namespace tamble
