#include "cert/verify/name_constraints.h"

#include <algorithm>
#include <iterator>

#include "cert/der/asn1_node.h"
#include "cert/der/oids.h"
#include "cert/x509/general_names.h"
#include "cert/x509/ip_address.h"
#include "cert/x509/name.h"
#include "framework/text.h"
#include "framework/unicode.h"

namespace tamble {
namespace {

/// The forms of GeneralName, by their tag number.
enum NameForm : uint8_t {
  kRfc822Name = 1,
  kDnsName = 2,
  kDirectoryName = 4,
  kIpAddress = 7,
};

struct CertifiedName {
  uint8_t form;
  /// The string or the address; for a directoryName the whole Name.
  ByteView value;
};

/// A subtree that permits, and one that excludes, are read the opposite way when in doubt: a name that cannot be
/// compared lies within neither what is permitted nor outside what is excluded.
enum class Subtree { kPermitted, kExcluded };

constexpr bool IsApplied(uint8_t form) { return form == kDnsName || form == kIpAddress || form == kDirectoryName; }

/// The base of every GeneralSubtree in the list. RFC 5280 forbids a minimum other than 0 and any maximum, so a subtree
/// with either (or with the default written out) cannot be applied, and refuses the certificate.
template <class Visit>
bool ForEachBase(const BerElement& subtrees, Visit visit) {
  if (!subtrees.IsPresent()) return true;
  Asn1Node list;
  if (list.Parse(subtrees, 1).Failed()) return false;
  for (const BerElement& element : list) {
    Asn1Node subtree;
    if (subtree.ParseAs(tag::kSequence, element, 1).Failed() || subtree.ChildCount() != 1) return false;
    const BerElement base = subtree.Child(0);
    if (!IsGeneralNameTag(base.Tag())) return false;
    visit(base);
  }
  return true;
}

/// The name as given, without one final dot.
std::string_view DnsText(ByteView value) {
  std::string_view text = AsText(value);
  if (text.ends_with('.')) text.remove_suffix(1);
  return text;
}

bool EndsWithLabels(std::string_view name, std::string_view domain) {
  return EqualsIgnoreCase(name, domain) || (name.size() > domain.size() && EndsWithIgnoreCase(name, domain) &&
                                            name[name.size() - domain.size() - 1] == '.');
}

/// "corp.test" holds itself and every name below it, ".corp.test" only the names below, and an empty base every name.
/// In an excluded subtree, a wildcard counts for each name that it may stand for.
bool DnsWithin(std::string_view name, std::string_view base, Subtree kind) {
  if (base.empty()) return true;
  if (base.starts_with('.')) {
    base.remove_prefix(1);
    return base.empty() ? kind == Subtree::kExcluded : !EqualsIgnoreCase(name, base) && EndsWithLabels(name, base);
  }
  if (EndsWithLabels(name, base)) return true;
  if (kind == Subtree::kPermitted || !name.starts_with("*.")) return false;
  const size_t dot = base.find('.');
  return dot != std::string_view::npos && EqualsIgnoreCase(base.substr(dot + 1), name.substr(2));
}

/// An IPv4 address mapped into IPv6, ::ffff:a.b.c.d (RFC 4291, 2.5.5.2), as its four bytes: a connection to it reaches
/// the IPv4 host, so an IPv4 subtree must hold it as well.
ByteView MappedIpv4(ByteView address) {
  constexpr uint8_t kPrefix[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  const bool mapped = address.size() == 16 && std::equal(std::begin(kPrefix), std::end(kPrefix), address.begin());
  return mapped ? address.subspan(sizeof kPrefix) : address;
}

/// The base is an address and a mask of the same length (RFC 5280, 4.2.1.10).
bool AddressWithin(ByteView address, ByteView base, Subtree kind) {
  const bool wellFormed = (address.size() == 4 || address.size() == 16) && (base.size() == 8 || base.size() == 32);
  if (!wellFormed) return kind == Subtree::kExcluded;
  if (base.size() == 8) address = MappedIpv4(address);
  if (base.size() != 2 * address.size()) return false;
  for (size_t i = 0; i < address.size(); ++i) {
    const uint8_t mask = base[address.size() + i];
    if ((address[i] & mask) != (base[i] & mask)) return false;
  }
  return true;
}

/// The text of a string value, blanks at either end dropped and runs of them made one, in lower case (RFC 5280, 7.1,
/// asks at least this much). False for a kind of string whose characters we do not read.
bool FoldedText(const BerElement& value, ByteBuffer& text) {
  constexpr uint8_t kVisibleString = 0x1A;
  const uint8_t kind = value.Tag();
  const bool readable = kind == tag::kUtf8String || kind == tag::kPrintableString || kind == tag::kIa5String ||
                        kind == kVisibleString || kind == tag::kBmpString;
  ByteBuffer raw;
  if (!readable || raw.Assign(value.Content()).Failed()) return false;
  if (kind == tag::kBmpString && (raw.Length() % 2 != 0 || Utf16BeToUtf8(raw).Failed())) return false;
  text.Clear();
  for (const char c : Trimmed(raw.Text())) {
    if (c == ' ' && text.Text().ends_with(' ')) continue;
    if (text.AppendByte(static_cast<uint8_t>(ToLowerAscii(c))).Failed()) return false;
  }
  return true;
}

enum class Comparison { kEqual, kDifferent, kUnknown };

Comparison CompareAttributes(const BerElement& a, const BerElement& b) {
  Asn1Node x;
  Asn1Node y;
  if (x.Parse(a, 2).Failed() || y.Parse(b, 2).Failed() || x.ChildCount() != 2 || y.ChildCount() != 2) {
    return Comparison::kUnknown;
  }
  if (!EqualBytes(x.Child(0).Bytes(), y.Child(0).Bytes())) return Comparison::kDifferent;
  if (EqualBytes(x.Child(1).Bytes(), y.Child(1).Bytes())) return Comparison::kEqual;
  ByteBuffer first;
  ByteBuffer second;
  if (!FoldedText(x.Child(1), first) || !FoldedText(y.Child(1), second)) return Comparison::kUnknown;
  return first.Equals(second) ? Comparison::kEqual : Comparison::kDifferent;
}

/// Two relative names are equal when each attribute of one has its equal in the other.
Comparison CompareRelativeNames(const BerElement& a, const BerElement& b) {
  Asn1Node x;
  Asn1Node y;
  if (x.Parse(a, 1).Failed() || y.Parse(b, 1).Failed()) return Comparison::kUnknown;
  if (x.ChildCount() != y.ChildCount()) return Comparison::kDifferent;
  Comparison result = Comparison::kEqual;
  for (const BerElement& attribute : x) {
    bool found = false;
    bool unknown = false;
    for (const BerElement& other : y) {
      const Comparison compared = CompareAttributes(attribute, other);
      found |= compared == Comparison::kEqual;
      unknown |= compared == Comparison::kUnknown;
    }
    if (!found && !unknown) return Comparison::kDifferent;
    if (!found) result = Comparison::kUnknown;
  }
  return result;
}

/// A Name lies within a subtree whose relative names begin it.
bool DirectoryWithin(ByteView name, ByteView base, Subtree kind) {
  Asn1Node names;
  Asn1Node bases;
  if (names.Parse(name).Failed() || bases.Parse(base).Failed()) return kind == Subtree::kExcluded;
  if (bases.ChildCount() > names.ChildCount()) return false;
  bool unknown = false;
  Asn1Node::Iterator next = names.begin();
  for (const BerElement& relativeName : bases) {
    const Comparison compared = CompareRelativeNames(relativeName, *next);
    if (compared == Comparison::kDifferent) return false;
    unknown |= compared == Comparison::kUnknown;
    ++next;
  }
  return !unknown || kind == Subtree::kExcluded;
}

bool Within(const CertifiedName& name, const BerElement& base, Subtree kind) {
  switch (name.form) {
    case kDnsName: return DnsWithin(DnsText(name.value), DnsText(base.Content()), kind);
    case kIpAddress: return AddressWithin(name.value, base.Content(), kind);
    default: {
      BerElement inner;
      return ReadInnerElement(base, inner).Ok() ? DirectoryWithin(name.value, inner.Bytes(), kind)
                                                : kind == Subtree::kExcluded;
    }
  }
}

struct Constraints {
  BerElement permitted;
  BerElement excluded;
};

bool ReadConstraints(ByteView value, Constraints& constraints) {
  Asn1Node node;
  if (node.ParseAs(tag::kSequence, value).Failed()) return false;
  Asn1Node::Iterator fields = node.begin();
  constraints.permitted = fields.TakeIf(tag::Explicit(0));
  constraints.excluded = fields.TakeIf(tag::Explicit(1));
  return fields == node.end() && (constraints.permitted.IsPresent() || constraints.excluded.IsPresent());
}

bool Permits(const Constraints& constraints, const CertifiedName& name) {
  bool named = false;
  bool permitted = false;
  bool excluded = false;
  const bool readable = ForEachBase(constraints.permitted, [&](const BerElement& base) {
    if ((base.Tag() & tag::kNumberMask) != name.form) return;
    named = true;
    permitted |= IsApplied(name.form) && Within(name, base, Subtree::kPermitted);
  });
  const bool alsoReadable = ForEachBase(constraints.excluded, [&](const BerElement& base) {
    if ((base.Tag() & tag::kNumberMask) != name.form) return;
    excluded |= !IsApplied(name.form) || Within(name, base, Subtree::kExcluded);
  });
  return readable && alsoReadable && (!named || permitted) && !excluded;
}

bool IsHostCharacter(char c) { return IsAsciiLetter(c) || IsDigit(c) || Contains("-._*:[]%", c); }

/// Calls `visit(name)` for every name of the certificate, and stops at the first that it refuses.
template <class Visit>
bool ForEachName(const X509Certificate& certificate, bool isLeaf, Visit visit) {
  Asn1Node subject;
  if (subject.Parse(certificate.tbs.subjectDer).Failed()) return false;
  if (subject.ChildCount() > 0 && !visit({kDirectoryName, certificate.tbs.subjectDer})) return false;
  ByteBuffer mail;
  if (FindNameAttribute(certificate.tbs.subjectDer, oid::kEmailAddress, mail).Failed()) return false;
  if (!mail.IsEmpty() && !visit({kRfc822Name, mail})) return false;

  bool hasDnsName = false;
  bool hasAddress = false;
  if (const ByteView names = FindExtensionValue(certificate, oid::kSubjectAltName); !names.empty()) {
    Asn1Node list;
    if (list.ParseAs(tag::kSequence, names).Failed()) return false;
    for (const BerElement& name : list) {
      const uint8_t form = name.Tag() & tag::kNumberMask;
      if (!IsGeneralNameTag(name.Tag())) return false;
      hasDnsName |= form == kDnsName;
      hasAddress |= form == kIpAddress;
      BerElement inner;
      if (form == kDirectoryName && ReadInnerElement(name, inner).Failed()) return false;
      if (!visit({form, form == kDirectoryName ? inner.Bytes() : name.Content()})) return false;
    }
  }
  if (!isLeaf) return true;
  ByteBuffer commonName;
  ByteBuffer address;
  if (FindNameAttribute(certificate.tbs.subjectDer, oid::kCommonName, commonName).Failed()) return false;
  const std::string_view host = commonName.Text();
  if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostCharacter)) return true;
  if (ParseIpLiteral(host, address).Ok()) return hasAddress || visit({kIpAddress, address});
  return hasDnsName || visit({kDnsName, commonName});
}

}  // namespace

bool PermitsNames(const X509Certificate& ca, const X509Certificate& certificate, bool isLeaf) {
  if (!HasExtension(ca, oid::kNameConstraints)) return true;
  Constraints constraints;
  if (!ReadConstraints(FindExtensionValue(ca, oid::kNameConstraints), constraints)) return false;
  return ForEachName(certificate, isLeaf, [&](const CertifiedName& name) { return Permits(constraints, name); });
}

}  // namespace tamble
