#include "cert/cms/recipient_info.h"

#include "cert/der/der_reader.h"
#include "cert/der/oids.h"
#include "cert/x509/name.h"

namespace tamble {
namespace {

constexpr size_t kRequiredFields = 4;
constexpr int32_t kVersionWithIssuer = 0;
constexpr int32_t kVersionWithKeyIdentifier = 2;

Status ReadRecipientIdentifier(const BerElement& element, CmsRecipientInfo& recipient) {
  if (recipient.version == kVersionWithKeyIdentifier) return element.ReadContent(recipient.keyIdentifier);
  if (recipient.version != kVersionWithIssuer) return kOk;
  Asn1Node issuerAndSerial;
  TRY(issuerAndSerial.Parse(element, 2));
  TRY(NameDerToText(issuerAndSerial.Child(0).Bytes(), recipient.issuer));
  return issuerAndSerial.Child(1).ReadIntegerBytes(recipient.serialNumber);
}

Status ReadOaepField(const BerElement& field, CmsRecipientInfo& recipient) {
  AlgorithmIdentifier function;
  switch (field.Tag()) {
    case tag::Explicit(0): return ReadAlgorithmIdentifier(field.Content(), recipient.oaepHash);
    case tag::Explicit(1):
      TRY(ReadAlgorithmIdentifier(field.Content(), function));
      return ReadAlgorithmIdentifier(function.parameters, recipient.oaepMaskHash);
    case tag::Explicit(2):
      TRY(ReadAlgorithmIdentifier(field.Content(), function));
      return DerReadElementAt(function.parameters, 0, recipient.oaepLabel);
    default: return kOk;
  }
}

Status ReadOaepParameters(CmsRecipientInfo& recipient) {
  const AlgorithmIdentifier& algorithm = recipient.keyEncryptionAlgorithm;
  if (!algorithm.oid.Equals(oid::kRsaOaep) || algorithm.parameters.IsEmpty()) return kOk;
  Asn1Node fields;
  TRY(fields.Parse(algorithm.parameters));
  for (const BerElement& field : fields) TRY(ReadOaepField(field, recipient));
  return kOk;
}

}  // namespace

CmsRecipientInfo::CmsRecipientInfo() {
  // It fits inside the buffers, so neither can fail.
  oaepHash.oid.AssignString(oid::kSha1).Ignore();
  oaepMaskHash.oid.AssignString(oid::kSha1).Ignore();
}

Status ReadRecipientInfo(ByteView element, CmsRecipientInfo& recipient) {
  Asn1Node fields;
  TRY(fields.Parse(element, kRequiredFields));
  TRY(fields.Child(0).ReadInteger(recipient.version));
  TRY(ReadRecipientIdentifier(fields.Child(1), recipient));
  TRY(ReadAlgorithmIdentifier(fields.Child(2).Bytes(), recipient.keyEncryptionAlgorithm));
  TRY(ReadOaepParameters(recipient));
  return fields.Child(3).ReadContent(recipient.encryptedKey);
}

}  // namespace tamble
