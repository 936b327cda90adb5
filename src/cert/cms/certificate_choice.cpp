#include "cert/cms/certificate_choice.h"

#include "cert/der/asn1_node.h"

namespace tamble {

Status ParseCertificateChoice(ByteView element, CmsCertificateChoice& choice) {
  uint8_t first = 0;
  if (ByteReader(element).ReadUInt8(first).Failed()) return kOk;
  switch (first) {
    case tag::kSequence:
      choice.certificate = MakeUnique<X509Certificate>();
      return choice.certificate ? ParseX509Certificate(element, *choice.certificate) : kOutOfMemory;
    case tag::Explicit(0):
      choice.extended = MakeUnique<ExtendedCertificate>();
      return choice.extended ? ParseExtendedCertificate(element, *choice.extended) : kOutOfMemory;
    default: return kOk;
  }
}

Status ParseExtendedCertificate(ByteView element, ExtendedCertificate& extended) {
  Asn1Node fields;
  Asn1Node algorithm;
  TRY(fields.Parse(element));
  TRY(ParseExtendedCertificateInfo(fields.Child(0).Bytes(), extended));
  TRY(algorithm.Parse(fields.Child(1)));
  TRY(algorithm.Child(0).ReadContent(extended.signatureAlgorithm.oid));
  TRY(algorithm.Child(1).ReadContent(extended.signatureAlgorithm.parameters));
  return fields.Child(2).ReadContent(extended.signature);
}

Status ParseExtendedCertificateInfo(ByteView element, ExtendedCertificate& extended) {
  Asn1Node fields;
  TRY(fields.Parse(element, 3));
  TRY(fields.Child(0).ReadInteger(extended.version));
  TRY(ParseX509Certificate(fields.Child(1).Bytes(), extended.certificate));
  return ReadExtensionList(fields.Child(2).Bytes(), extended.attributes);
}

}  // namespace tamble
