#include "cert/keys/pbes2.h"

#include "cert/der/algorithm_identifier.h"
#include "cert/der/asn1_node.h"
#include "cert/der/oids.h"

namespace tamble {
namespace {

Status ReadAlgorithm(const BerElement& element, ByteBuffer& oid, BerElement& parameters) {
  Asn1Node algorithm;
  TRY(algorithm.Parse(element));
  parameters = algorithm.Child(1);
  return algorithm.Child(0).ReadOid(oid);
}

/// SEQUENCE { salt, iteration count, key length OPTIONAL, pseudorandom function DEFAULT HMAC-SHA1 }.
Status ReadPbkdf2Parameters(const BerElement& element, PemEncryption& encryption) {
  Asn1Node parameters;
  TRY(parameters.Parse(element));
  Asn1Node::Iterator fields = parameters.begin();
  TRY(fields.Take().ReadContent(encryption.salt));
  TRY(fields.Take().ReadInteger(encryption.iterations));
  fields.TakeIf(tag::kInteger);

  encryption.digest = kPbkdf2Sha1;
  if (fields == parameters.end()) return kOk;
  ByteBuffer function;
  BerElement unused;
  TRY(ReadAlgorithm(*fields, function, unused));
  if (function.Equals(oid::kHmacWithSha1)) return kOk;
  encryption.digest = kPbkdf2Sha256;
  return function.Equals(oid::kHmacWithSha256) ? kOk : kStoreNotOpened;
}

}  // namespace

std::string_view Pbes2CipherName(std::string_view oid) {
  if (oid == oid::kDesEde3Cbc) return "DES-EDE3-CBC";
  if (oid == oid::kAes128Cbc) return "AES-128-CBC";
  return oid == oid::kAes256Cbc ? "AES-256-CBC" : "";
}

Status ReadPbes2Parameters(ByteView parameters, PemEncryption& encryption) {
  Asn1Node algorithms;
  ByteBuffer oid;
  BerElement inner;
  TRY(algorithms.Parse(parameters));

  TRY(ReadAlgorithm(algorithms.Child(0), oid, inner));
  if (!oid.Equals(oid::kPbkdf2)) return kStoreNotOpened;
  TRY(ReadPbkdf2Parameters(inner, encryption));

  TRY(ReadAlgorithm(algorithms.Child(1), oid, inner));
  encryption.cipher = Pbes2CipherName(oid.Text());
  return encryption.cipher.empty() ? kStoreNotOpened : inner.ReadContent(encryption.iv);
}

Status WritePbes2Algorithm(std::string_view cipherOid, const PemEncryption& encryption, DerWriter& writer) {
  TRY(DerOpenConstructed(writer));
  TRY(DerAppendOid(writer, oid::kPbes2));
  TRY(DerOpenConstructed(writer));

  TRY(DerOpenConstructed(writer));
  TRY(DerAppendOid(writer, oid::kPbkdf2));
  TRY(DerOpenConstructed(writer));
  TRY(DerAppendElement(writer, encryption.salt, tag::kOctetString));
  TRY(DerAppendInteger(writer, encryption.iterations));
  TRY(WriteAlgorithmIdentifier(oid::kHmacWithSha256, writer));
  TRY(DerCloseSeveral(writer, 2));

  TRY(DerOpenConstructed(writer));
  TRY(DerAppendOid(writer, cipherOid));
  TRY(DerAppendElement(writer, encryption.iv, tag::kOctetString));
  return DerCloseSeveral(writer, 3);
}

}  // namespace tamble
