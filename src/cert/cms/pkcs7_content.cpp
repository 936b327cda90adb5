#include "cert/cms/pkcs7_content.h"

#include "cert/der/asn1_list.h"
#include "cert/der/oids.h"
#include "framework/base64.h"

namespace tamble {
namespace {

constexpr size_t kFewestSignedDataFields = 5;
constexpr size_t kEnvelopedDataFields = 3;

Status ReadEncapsulatedContent(const BerElement& element, CmsSignedData& signedData) {
  Asn1Node fields;
  TRY(fields.Parse(element));
  TRY(fields.Child(0).ReadOid(signedData.contentType));
  if (fields.ChildCount() == 1) return kOk;

  // CMS has an OCTET STRING here, which a streaming writer cuts into segments. PKCS #7 allows any type.
  BerElement content;
  TRY(ReadInnerElement(fields.Child(1), content));
  const bool segmented = content.Tag() == (tag::kOctetString | tag::kConstructed);
  return segmented ? JoinOctetStrings(content, signedData.content) : content.ReadContent(signedData.content);
}

Status ReadEncryptedContent(const BerElement& element, CmsEnvelopedData& envelopedData) {
  Asn1Node fields;
  Asn1Node algorithm;
  TRY(fields.Parse(element));
  TRY(fields.Child(0).ReadOid(envelopedData.contentType));
  TRY(algorithm.Parse(fields.Child(1)));
  TRY(algorithm.Child(0).ReadOid(envelopedData.contentEncryptionAlgorithm));
  TRY(algorithm.Child(1).ReadContent(envelopedData.algorithmParameters));
  return JoinOctetStrings(fields.Child(2), envelopedData.encryptedContent);
}

}  // namespace

Status Pkcs7Content::Parse(ByteView input) {
  ByteBuffer ber;
  TRY(ber.Assign(input));
  *this = {};
  if (IsBase64Text(ber.Text())) TRY(Base64DecodeInPlace(ber));

  Asn1Node fields;
  TRY(fields.Parse(ber, 2));
  TRY(fields.Child(0).ReadOid(contentType));
  TRY(fields.Child(1).ReadContent(content));
  if (contentType.Equals(oid::kSignedData)) {
    signedData = MakeUnique<CmsSignedData>();
    return signedData ? ReadSignedData(content, *signedData) : kOutOfMemory;
  }
  if (contentType.Equals(oid::kEnvelopedData)) {
    envelopedData = MakeUnique<CmsEnvelopedData>();
    return envelopedData ? ReadEnvelopedData(content, *envelopedData) : kOutOfMemory;
  }
  return kOk;
}

Status ReadSignedData(ByteView element, CmsSignedData& signedData) {
  Asn1Node node;
  TRY(node.Parse(element, kFewestSignedDataFields));
  Asn1Node::Iterator fields = node.begin();
  TRY(fields.Take().ReadInteger(signedData.version));
  TRY(ReadAsn1List(fields.Take().Bytes(), ReadAlgorithmIdentifier, signedData.digestAlgorithms));
  TRY(ReadEncapsulatedContent(fields.Take(), signedData));
  if (const BerElement certificates = fields.TakeIf(tag::Explicit(0)); certificates.IsPresent()) {
    TRY(ReadAsn1List(certificates.Bytes(), ParseCertificateChoice, signedData.certificates));
  }
  fields.TakeIf(tag::Explicit(1));  // The CRLs.
  return ReadAsn1List(fields.Take().Bytes(), ReadSignerInfo, signedData.signerInfos);
}

Status ReadEnvelopedData(ByteView element, CmsEnvelopedData& envelopedData) {
  Asn1Node fields;
  TRY(fields.Parse(element));
  if (fields.ChildCount() != kEnvelopedDataFields) return kDerBadElement;
  TRY(fields.Child(0).ReadInteger(envelopedData.version));
  TRY(ReadAsn1List(fields.Child(1).Bytes(), ReadRecipientInfo, envelopedData.recipientInfos));
  return ReadEncryptedContent(fields.Child(2), envelopedData);
}

}  // namespace tamble
