/*
 * Decodes a DER revocation list into a CrlRecord: first the signed part, then the algorithm and
 * the signature that follow it. One iterator consumes the fields of the signed part in their fixed
 * order, and optional fields are recognised by their tag. Nothing here verifies the signature.
 */
#include "cert/verify/crl.h"

#include "cert/der/asn1_node.h"
#include "cert/der/asn1_time.h"
#include "cert/x509/name.h"
#include "framework/hex.h"

namespace tamble {
namespace {

Status ReadTime(const BerElement& time, ByteBuffer& text) {
  TRY(DecodeAsn1Time(time, text));
  return text.AppendByte('Z');
}

Status ReadRevoked(const BerElement& element, CrlRecord& crl) {
  Asn1Node entries;
  TRY(entries.Parse(element));
  for (const BerElement& item : entries) {
    Asn1Node entry;
    ByteBuffer serial;
    ByteBuffer date;
    TRY(entry.Parse(item, 2));
    TRY(AppendHex(serial, entry.Child(0).Content()));
    TRY(ReadTime(entry.Child(1), date));
    // Serial and date are both decoded before either is added, so that the same index in the two
    // lists means the same entry.
    TRY(crl.revokedSerials.AppendBytes(serial));
    TRY(crl.revocationDates.AppendBytes(date));
  }
  return kOk;
}

Status ReadTbsCertList(CrlRecord& crl) {
  Asn1Node node;
  TRY(node.Parse(crl.tbsDer));
  Asn1Node::Iterator fields = node.begin();
  // Without this field, crl.version keeps the value it came with.
  if ((*fields).Tag() == tag::kInteger) TRY(fields.Take().ReadInteger(crl.version));
  AlgorithmIdentifier unused;
  TRY(ReadAlgorithmIdentifier(fields.Take().Bytes(), unused));
  TRY(NameDerToText(fields.Take().Bytes(), crl.issuer));
  TRY(ReadTime(fields.Take(), crl.thisUpdate));
  if ((*fields).Tag() == tag::kUtcTime || (*fields).Tag() == tag::kGeneralizedTime) {
    TRY(ReadTime(fields.Take(), crl.nextUpdate));
  }
  if ((*fields).Tag() == tag::kSequence) TRY(ReadRevoked(fields.Take(), crl));
  fields.TakeIf(tag::Explicit(0));
  // Entries in a place where we did not look must not pass for an empty list.
  return fields == node.end() ? kOk : kDerBadContent;
}

}  // namespace

Status ReadCrl(ByteView der, CrlRecord& crl) {
  Asn1Node fields;
  TRY(fields.Parse(der, 3));
  // Must come before ReadTbsCertList, which parses these bytes. They are kept whole because the
  // signature is made over them.
  TRY(fields.Child(0).ReadWhole(crl.tbsDer));
  TRY(ReadTbsCertList(crl));
  TRY(ReadAlgorithmIdentifier(fields.Child(1).Bytes(), crl.signatureAlgorithm));
  return fields.Child(2).ReadBitString(crl.signature);
}

// Leading zeros and case do not count: "00A1" equals "a1". Zero trims to nothing, so "00" equals
// "0", but the first test keeps an empty serial from equalling either.
bool SerialHexEqual(std::string_view a, std::string_view b) {
  return a.empty() == b.empty() && EqualsIgnoreCase(TrimmedFront(a, "0"), TrimmedFront(b, "0"));
}

}  // namespace tamble
