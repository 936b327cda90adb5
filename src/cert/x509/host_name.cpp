#include "cert/x509/host_name.h"

#include "cert/der/oids.h"
#include "cert/x509/general_names.h"
#include "cert/x509/ip_address.h"
#include "cert/x509/name.h"

namespace tamble {
namespace {

/// No top-level domain is a number, so this also covers other spellings of addresses such as "127.0.1".
bool LooksLikeAddress(std::string_view host) { return Contains(host, ':') || IsNumericHost(host); }

/// The host as certificates name it. An absolute name's final dot adds no label (RFC 6125, 6.4.1), but any other empty
/// label makes no name. Such a name, or a number that is not an address in the one form that the resolver takes too,
/// becomes empty, and so matches nothing.
std::string_view ReferenceName(std::string_view host) {
  if (IsNumericHost(host)) return IsIpv4Address(host) ? host : std::string_view();
  if (Contains(host, ':')) return host;
  if (host.ends_with('.')) host.remove_suffix(1);
  const bool hasEmptyLabel = host.starts_with('.') || host.ends_with('.') || Contains(host, "..");
  return hasEmptyLabel ? std::string_view() : host;
}

/// Whether the names hold an entry of this kind; names that cannot be read might.
bool MayHoldName(ByteView generalNames, uint8_t kind) {
  if (generalNames.empty()) return false;
  Asn1Node names;
  if (names.Parse(generalNames).Failed()) return true;
  for (const BerElement& name : names) {
    if (name.Tag() == kind) return true;
  }
  return false;
}

/// The common name stands in only where the alternative names hold none of the kind that the host would be matched
/// against: for an address also no iPAddress, which says what address the certificate is for.
bool MayUseCommonName(ByteView generalNames, std::string_view host) {
  ByteBuffer address;
  const bool isAddress = ParseIpLiteral(ReferenceName(host), address).Ok();
  return !MayHoldName(generalNames, kDnsNameTag) && !(isAddress && MayHoldName(generalNames, kIpAddressTag));
}

}  // namespace

bool MatchWildcard(std::string_view host, std::string_view pattern) {
  if (host.empty() || Contains(pattern, '\0')) return false;
  if (!Contains(pattern, '*')) return EqualsIgnoreCase(host, pattern);

  const SplitText wanted = SplitAtChar(pattern, '.');
  if (wanted.before != "*" || Contains(wanted.after, '*') || !Contains(Trimmed(wanted.after, "."), '.')) return false;
  const SplitText given = SplitAtChar(host, '.');
  return !LooksLikeAddress(host) && !given.before.empty() && EqualsIgnoreCase(given.after, wanted.after);
}

bool MatchHostToCommonName(ByteView name, std::string_view host) {
  host = ReferenceName(host);
  ByteBuffer commonName;
  return FindNameAttribute(name, oid::kCommonName, commonName).Ok() && MatchWildcard(host, commonName.Text());
}

bool MatchHostToSubjectAltNames(ByteView generalNames, std::string_view host) {
  host = ReferenceName(host);
  Asn1Node names;
  if (names.Parse(generalNames).Failed()) return false;
  ByteBuffer address;
  const bool isAddress = ParseIpLiteral(host, address).Ok();
  for (const BerElement& name : names) {
    if (name.Tag() != (isAddress ? kIpAddressTag : kDnsNameTag)) continue;
    if (isAddress ? address.Equals(name.Content()) : MatchWildcard(host, AsText(name.Content()))) return true;
  }
  return false;
}

bool MatchHostToNames(ByteView subject, ByteView generalNames, std::string_view host) {
  return MatchHostToSubjectAltNames(generalNames, host) ||
         (MayUseCommonName(generalNames, host) && MatchHostToCommonName(subject, host));
}

}  // namespace tamble
