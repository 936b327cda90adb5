/*
 * Decodes a CMS SignerInfo and its attributes into records. ReadSignerInfo takes the fields in
 * encoded order through one iterator, so each step relies on those before it. Both attribute sets
 * go through ReadAsn1List, which hands each child to ReadPkcs9Attribute.
 */
#include "cert/cms/signer_info.h"

#include "cert/der/asn1_list.h"
#include "cert/der/asn1_time.h"
#include "cert/der/oids.h"
#include "cert/x509/name.h"

namespace tamble {
namespace {

// Version, signer identifier, digest algorithm, signature algorithm and signature. Optional sets
// count as children too, so five fields without a signature pass this check and fail later, when
// Take() yields a missing element.
constexpr size_t kRequiredFields = 5;
constexpr int32_t kVersionWithKeyIdentifier = 3;

Status ReadAttributeValue(std::string_view type, const BerElement& element, ByteBufferBase& value) {
  if (type == oid::kContentType) return element.ReadOid(value);
  if (type == oid::kSigningTime) return DecodeAsn1Time(element, value);
  return type == oid::kMessageDigest ? element.ReadContent(value) : element.ReadWhole(value);
}

Status ReadSignerIdentifier(const BerElement& element, CmsSignerInfo& signer) {
  // Tag and version decide together: a [0] under a version other than 3 goes on to the issuer and
  // serial number path.
  if (element.Tag() == tag::Implicit(0) && signer.version == kVersionWithKeyIdentifier) {
    return element.ReadContent(signer.keyIdentifier);
  }
  Asn1Node fields;
  TRY(fields.Parse(element, 2));
  TRY(NameDerToText(fields.Child(0).Bytes(), signer.issuer));
  TRY(fields.Child(1).ReadIntegerBytes(signer.serialNumber));
  return fields.Child(1).ReadContent(signer.serialElement);
}

Status ReadOptionalAttributes(ByteView element, CmsAttributeList& attributes) {
  // An absent set has no bytes, which Parse would refuse.
  return element.empty() ? kOk : ReadAsn1List(element, ReadPkcs9Attribute, attributes);
}

}  // namespace

Status ReadPkcs9Attribute(ByteView element, CmsAttribute& attribute) {
  Asn1Node fields;
  Asn1Node values;
  TRY(fields.Parse(element));
  TRY(fields.Child(0).ReadOid(attribute.oid));
  TRY(values.Parse(fields.Child(1)));
  for (const BerElement& encoded : values) {
    ByteBuffer value;
    TRY(ReadAttributeValue(attribute.oid.Text(), encoded, value));
    TRY(attribute.values.AppendBytes(value));
  }
  return kOk;
}

Status ReadSignerInfo(ByteView element, CmsSignerInfo& signer) {
  Asn1Node node;
  TRY(node.Parse(element, kRequiredFields));
  Asn1Node::Iterator fields = node.begin();
  // This has to come first, because ReadSignerIdentifier tests the version.
  TRY(fields.Take().ReadInteger(signer.version));
  TRY(ReadSignerIdentifier(fields.Take(), signer));
  TRY(ReadAlgorithmIdentifier(fields.Take().Bytes(), signer.digestAlgorithm));
  // TakeIf steps only over a [0]; without one, the next Take() still gets the signature algorithm.
  TRY(signer.signedAttributesDer.Assign(fields.TakeIf(tag::Explicit(0)).Bytes()));
  TRY(ReadOptionalAttributes(signer.signedAttributesDer, signer.signedAttributes));
  TRY(ReadAlgorithmIdentifier(fields.Take().Bytes(), signer.signatureAlgorithm));
  TRY(fields.Take().ReadContent(signer.signature));
  return ReadOptionalAttributes(fields.TakeIf(tag::Explicit(1)).Bytes(), signer.unsignedAttributes);
}

}  // namespace tamble
