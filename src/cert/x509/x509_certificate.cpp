#include "cert/x509/x509_certificate.h"

#include "cert/der/asn1_time.h"
#include "cert/x509/name.h"
#include "crypto/crypto_component.h"

namespace tamble {
namespace {

constexpr EngineId kThumbprintHashes[] = {EngineId::kMd5, EngineId::kSha1, EngineId::kSha256};

Status ReadVersion(Asn1Node::Iterator& fields, int32_t& version) {
  version = 1;
  if (!(*fields).IsConstructed()) return kOk;
  BerElement number;
  TRY(ReadInnerElement(fields.Take(), number));
  return number.ReadInteger(version);
}

Status ReadSerial(const BerElement& serial, TbsCertificate& tbs) {
  ByteBuffer number;
  TRY(serial.ReadWhole(tbs.serialDer));
  TRY(serial.ReadIntegerBytes(number));
  tbs.serialHex.Clear();
  return tbs.serialHex.AppendHex(number);
}

Status ReadName(const BerElement& name, ByteBuffer& der, ByteBuffer& text) {
  TRY(name.ReadWhole(der));
  return NameDerToText(der, text);
}

Status ReadValidity(const BerElement& element, TbsCertificate& tbs) {
  Asn1Node validity;
  TRY(validity.Parse(element));
  TRY(DecodeAsn1Time(validity.Child(0), tbs.notBefore));
  return DecodeAsn1Time(validity.Child(1), tbs.notAfter);
}

Status AppendDigestHex(ByteView der, EngineId hash, ByteBuffer& hex) {
  ByteBuffer digest;
  TRY(HashOneShot(hash, der, digest));
  return hex.AppendHex(digest);
}

}  // namespace

Status TbsCertificate::CopyFrom(const TbsCertificate& other) {
  using T = TbsCertificate;
  version = other.version;
  for (const auto field : {&T::serialDer, &T::serialHex, &T::issuer, &T::issuerDer, &T::notBefore, &T::notAfter,
                           &T::subject, &T::subjectDer, &T::publicKeyDer}) {
    TRY((this->*field).Assign(other.*field));
  }
  TRY(signature.CopyFrom(other.signature));
  TRY(publicKey.CopyFrom(other.publicKey));
  return extensions.CopyFrom(other.extensions);
}

Status X509Certificate::CopyFrom(const X509Certificate& other) {
  TRY(der.Assign(other.der));
  TRY(tbsDer.Assign(other.tbsDer));
  TRY(tbs.CopyFrom(other.tbs));
  TRY(signatureAlgorithm.CopyFrom(other.signatureAlgorithm));
  return signature.Assign(other.signature);
}

Status X509Certificate::Decode() {
  Asn1Node fields;
  TRY(fields.Parse(der, 3));
  TRY(fields.Child(0).ReadWhole(tbsDer));
  TRY(ParseTbsCertificate(tbsDer, tbs));
  TRY(ReadAlgorithmIdentifier(fields.Child(1).Bytes(), signatureAlgorithm));
  return fields.Child(2).ReadBitString(signature);
}

Status X509Certificate::SerialNumberHex(ByteBufferBase& hex) const {
  hex.Clear();
  ByteReader in(tbs.serialDer);
  BerElement serial;
  return ScanBerElement(in, serial) ? hex.AppendHex(serial.Content()) : kOk;
}

ByteBuffer X509Certificate::Thumbprint(std::string_view hashName) const {
  ByteBuffer hex;
  for (const EngineId hash : kThumbprintHashes) {
    if (hash == HashIdFromName(hashName)) AppendDigestHex(der, hash, hex).Ignore();
  }
  return hex;
}

bool IsThumbprintOf(ByteView der, std::string_view hex) {
  for (const EngineId hash : kThumbprintHashes) {
    if (hex.size() != 2 * static_cast<size_t>(AlgorithmDigestLength(hash))) continue;
    ByteBuffer own;
    return AppendDigestHex(der, hash, own).Ok() && own.EqualsIgnoreCase(hex);
  }
  return false;
}

Status ParseX509Certificate(ByteView der, X509Certificate& certificate) {
  TRY(certificate.der.Assign(der));
  return certificate.Decode();
}

Status AppendParsedCertificate(ByteView der, X509CertificateList& certificates) {
  X509Certificate* certificate = certificates.AppendNew();
  return certificate != nullptr ? ParseX509Certificate(der, *certificate) : kOutOfMemory;
}

Status ParseSingleCertificate(ByteView der, X509Certificate& certificate) {
  return IsSingleBerElement(der) ? ParseX509Certificate(der, certificate) : kDerBadElement;
}

Status ParseTbsCertificate(ByteView der, TbsCertificate& tbs) {
  Asn1Node node;
  TRY(node.Parse(der));
  Asn1Node::Iterator fields = node.begin();
  TRY(ReadVersion(fields, tbs.version));
  TRY(ReadSerial(fields.Take(), tbs));
  TRY(ReadAlgorithmIdentifier(fields.Take().Bytes(), tbs.signature));
  TRY(ReadName(fields.Take(), tbs.issuerDer, tbs.issuer));
  TRY(ReadValidity(fields.Take(), tbs));
  TRY(ReadName(fields.Take(), tbs.subjectDer, tbs.subject));
  TRY(fields.Take().ReadWhole(tbs.publicKeyDer));
  TRY(DecodeSubjectPublicKeyInfo(tbs.publicKeyDer, tbs.publicKey));

  tbs.extensions.Clear();
  for (; fields != node.end(); ++fields) {
    if ((*fields).Tag() == tag::Explicit(3)) return ReadExtensionList((*fields).Content(), tbs.extensions);
  }
  return kOk;
}

}  // namespace tamble
