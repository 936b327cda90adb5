/*
 * Answers questions about a parsed certificate from its extensions: which hosts it names, what it
 * may be used for, and where its CRLs, OCSP responder and issuer are found. The methods look an
 * extension up by its identifier and, for the lists, walk the items of its SEQUENCE. For those
 * that produce text, an absent extension gives empty text and kOk. Items are appended while
 * parsing goes on, so after a failure the output may hold the first part of a list.
 */
#include "cert/der/asn1_node.h"
#include "cert/der/oids.h"
#include "cert/x509/general_names.h"
#include "cert/x509/host_name.h"
#include "cert/x509/x509_certificate.h"

namespace tamble {
namespace {

/// An extension whose value is a SEQUENCE OF; an absent one has no items.
Status ParseItems(const X509Certificate& certificate, std::string_view oid, Asn1Node& items) {
  const ByteView value = FindExtensionValue(certificate, oid);
  return value.empty() ? kOk : items.Parse(value);
}

// The separator depends on the list being empty, so callers must clear the buffer before the first
// item.
Status AppendItem(ByteBufferBase& list, ByteView item) { return list.AppendAll({list.IsEmpty() ? "" : ", ", item}); }

/// DistributionPoint ::= SEQUENCE { [0] { [0] fullName, or [1] a relative name } OPTIONAL, ... }.
Status AppendFullNames(const BerElement& element, ByteBufferBase& text) {
  Asn1Node point;
  TRY(point.Parse(element));
  if (point.Child(0).Tag() != tag::Explicit(0)) return kOk;
  Asn1Node names;
  // As an example, a point with one URL is 30 { A0 { A0 { 86 url } } }. Child(0) is the outer A0,
  // and parsing its content opens the inner A0, whose children are the names.
  TRY(names.Parse(point.Child(0).Content()));
  if (names.Tag() != tag::Explicit(0)) return kOk;
  for (const BerElement& name : names) TRY(AppendItem(text, name.Content()));
  return kOk;
}

Status FindAccessUrl(const X509Certificate& certificate, std::string_view method, ByteBufferBase& url) {
  url.Clear();
  Asn1Node descriptions;
  TRY(ParseItems(certificate, oid::kAuthorityInfoAccess, descriptions));
  for (const BerElement& element : descriptions) {
    Asn1Node description;
    ByteBuffer oid;
    TRY(description.Parse(element, 2));
    TRY(description.Child(0).ReadOid(oid));
    const std::string_view location = AsText(description.Child(1).Content());
    // An entry of the right method with another scheme, such as ldap, does not end the search. The
    // first HTTP or HTTPS one wins, and when there is none `url` stays empty and the result is
    // still kOk.
    if (oid.Equals(method) && (location.starts_with("http://") || location.starts_with("https://"))) {
      return url.AssignString(location);
    }
  }
  return kOk;
}

}  // namespace

bool X509Certificate::MatchesHost(std::string_view host) const {
  // Both sources of names are handed over, and the alternative names are empty when the extension
  // is absent.
  return MatchHostToNames(tbs.subjectDer, FindExtensionValue(*this, oid::kSubjectAltName), host);
}

Status X509Certificate::SubjectAltNameText(ByteBufferBase& text, bool withPrefixes) const {
  text.Clear();
  const ByteView names = FindExtensionValue(*this, oid::kSubjectAltName);
  return names.empty() ? kOk : GeneralNamesToText(names, text, withPrefixes);
}

Status X509Certificate::ExtendedKeyUsageText(ByteBufferBase& text) const {
  text.Clear();
  Asn1Node purposes;
  TRY(ParseItems(*this, oid::kExtendedKeyUsage, purposes));
  for (const BerElement& purpose : purposes) {
    ByteBuffer oid;
    TRY(purpose.ReadOid(oid));
    TRY(AppendItem(text, oid));
  }
  return kOk;
}

Status X509Certificate::CrlDistributionPointsText(ByteBufferBase& text) const {
  text.Clear();
  Asn1Node points;
  TRY(ParseItems(*this, oid::kCrlDistributionPoints, points));
  // The same buffer goes through all the points, so the names of several points form one list
  // separated by ", ".
  for (const BerElement& point : points) TRY(AppendFullNames(point, text));
  return kOk;
}

Status X509Certificate::OcspResponderUrl(ByteBufferBase& url) const { return FindAccessUrl(*this, oid::kOcsp, url); }

Status X509Certificate::CaIssuersUrl(ByteBufferBase& url) const { return FindAccessUrl(*this, oid::kCaIssuers, url); }

}  // namespace tamble
