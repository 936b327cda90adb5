#include "cert/x509/x509_certificate.h"

#include "cert/der/asn1_time.h"
#include "cert/x509/general_names.h"
#include "cert/x509/name.h"
#include "crypto/crypto_component.h"
#include "framework/hex.h"

namespace tamble {
namespace {

constexpr EngineId kThumbprintHashes[] = {EngineId::kMd5, EngineId::kSha1, EngineId::kSha256};

/// As encoded: version 3 is 2, and the only one with extensions (RFC 5280, 4.1.2.9).
constexpr int32_t kLastVersion = 2;

Status ReadVersion(Asn1Node::Iterator& fields, int32_t& version) {
  version = 1;
  const BerElement wrapper = fields.TakeIf(tag::Explicit(0));
  if (!wrapper.IsPresent()) return kOk;
  BerElement number;
  TRY(ReadOnlyInnerElement(wrapper, number));
  TRY(number.ReadInteger(version));
  // Each version that there is takes one byte.
  return number.Content().size() == 1 && version >= 0 && version <= kLastVersion ? kOk : kDerBadContent;
}

Status ReadSerial(const BerElement& serial, TbsCertificate& tbs) {
  ByteBuffer number;
  TRY(serial.ReadWhole(tbs.serialDer));
  TRY(serial.ReadIntegerBytes(number));
  // An INTEGER has at least one byte; needless leading zeros stay readable, as CAs have issued them.
  if (serial.Content().empty()) return kDerBadContent;
  tbs.serialHex.Clear();
  return AppendHex(tbs.serialHex, number);
}

Status ReadName(const BerElement& name, ByteBuffer& der, ByteBuffer& text) {
  TRY(name.ReadWhole(der));
  return NameDerToText(der, text);
}

Status ReadValidity(const BerElement& element, TbsCertificate& tbs) {
  Asn1Node validity;
  TRY(validity.ParseAs(tag::kSequence, element));
  if (validity.ChildCount() != 2) return kDerBadContent;
  TRY(DecodeValidityTime(validity.Child(0), tbs.notBefore));
  return DecodeValidityTime(validity.Child(1), tbs.notAfter);
}

bool IsFollowed(const X509Extension& extension) {
  const auto isThis = [&](std::string_view oid) { return extension.oid.Equals(oid); };
  return std::any_of(std::begin(kFollowedExtensions), std::end(kFollowedExtensions), isThis);
}

/// The OCTET STRING of the value; of an extension that is followed here, holding one element and nothing more, so that
/// no reader takes more or less of it than another.
bool IsReadableValue(const X509Extension& extension) {
  ByteReader in(extension.value);
  BerElement value;
  if (!ScanDerElement(in, value) || value.Tag() != tag::kOctetString) return false;
  ByteReader content(value.Content());
  BerElement inner;
  return !IsFollowed(extension) || (ScanDerElement(content, inner) && content.AtEnd());
}

/// RFC 5280, 4.2: a certificate holds each extension once, or two readers could each take another copy.
Status CheckExtensions(const X509ExtensionList& extensions) {
  Vector<std::string_view> oids;
  TRY(oids.Reserve(extensions.Count()));
  for (const X509Extension& extension : extensions) {
    if (!IsReadableValue(extension)) return kDerBadContent;
    TRY(oids.Append(extension.oid.Text()));
  }
  std::sort(oids.begin(), oids.end());
  return std::adjacent_find(oids.begin(), oids.end()) == oids.end() ? kOk : kDerBadContent;
}

bool IsUnknownCritical(const X509Extension& extension) { return extension.critical && !IsFollowed(extension); }

/// RFC 6125, 6.4.4: alternative names that are there replace the common name, so they must say what they name. After
/// CheckExtensions, a value that is there holds an element.
Status CheckSubjectAltName(const X509ExtensionList& extensions) {
  const ByteView names = FindListExtensionValue(extensions, oid::kSubjectAltName);
  return names.empty() ? kOk : CheckGeneralNames(names);
}

Status ReadExtensions(const BerElement& wrapper, X509ExtensionList& extensions) {
  BerElement list;
  TRY(ReadOnlyInnerElement(wrapper, list));
  TRY(list.Expect(tag::kSequence));
  TRY(ReadExtensionList(list.Bytes(), extensions));
  TRY(CheckExtensions(extensions));
  return CheckSubjectAltName(extensions);
}

/// AlgorithmIdentifier ::= SEQUENCE { algorithm OBJECT IDENTIFIER, parameters ANY OPTIONAL } (RFC 5280, 4.1.1.2).
Status ReadSignatureAlgorithm(const BerElement& element, AlgorithmIdentifier& algorithm) {
  Asn1Node fields;
  TRY(fields.ParseAs(tag::kSequence, element, 1));
  return fields.ChildCount() <= 2 ? ReadAlgorithmIdentifier(element.Bytes(), algorithm) : kDerBadContent;
}

/// What the signature covers, a SEQUENCE whose encoding has been found to be DER, and whose algorithm the outer one
/// must repeat (RFC 5280, 4.1.1.2).
Status ParseTbs(const Asn1Node& node, TbsCertificate& tbs, ByteView& signatureAlgorithm) {
  Asn1Node::Iterator fields = node.begin();
  TRY(ReadVersion(fields, tbs.version));
  TRY(ReadSerial(fields.Take(), tbs));
  signatureAlgorithm = (*fields).Bytes();
  TRY(ReadSignatureAlgorithm(fields.Take(), tbs.signature));
  TRY(ReadName(fields.Take(), tbs.issuerDer, tbs.issuer));
  TRY(ReadValidity(fields.Take(), tbs));
  TRY(ReadName(fields.Take(), tbs.subjectDer, tbs.subject));
  TRY(fields.Take().ReadWhole(tbs.publicKeyDer));
  TRY(DecodeSubjectPublicKeyInfo(tbs.publicKeyDer, tbs.publicKey));

  // Each of the optional fields at most once, in this order, and nothing after them (RFC 5280, 4.1).
  fields.TakeIf(tag::Implicit(1));
  fields.TakeIf(tag::Implicit(2));
  tbs.extensions.Clear();
  if (const BerElement extensions = fields.TakeIf(tag::Explicit(3)); extensions.IsPresent()) {
    if (tbs.version != kLastVersion) return kDerBadContent;
    TRY(ReadExtensions(extensions, tbs.extensions));
  }
  tbs.hasUnknownCriticalExtension = std::any_of(tbs.extensions.begin(), tbs.extensions.end(), IsUnknownCritical);
  return fields == node.end() ? kOk : kDerBadContent;
}

Status AppendDigestHex(ByteView der, EngineId hash, ByteBuffer& hex) {
  ByteBuffer digest;
  TRY(HashOneShot(hash, der, digest));
  return AppendHex(hex, digest);
}

}  // namespace

Status TbsCertificate::CopyFrom(const TbsCertificate& other) {
  using T = TbsCertificate;
  version = other.version;
  hasUnknownCriticalExtension = other.hasUnknownCriticalExtension;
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
  TRY(fields.ParseAs(tag::kSequence, der, 3));
  // RFC 5280, 4.1: in DER, so that the same certificate has the same bytes, and the same thumbprint, everywhere.
  if (fields.ChildCount() != 3 || !IsDerEncoded(fields.Bytes())) return kDerBadContent;
  TRY(fields.Child(0).ReadWhole(tbsDer));
  Asn1Node signedPart;
  TRY(signedPart.ParseAs(tag::kSequence, tbsDer));
  ByteView signedAlgorithm;
  TRY(ParseTbs(signedPart, tbs, signedAlgorithm));
  const BerElement outerAlgorithm = fields.Child(1);
  if (!EqualBytes(outerAlgorithm.Bytes(), signedAlgorithm)) return kDerBadContent;
  TRY(ReadAlgorithmIdentifier(outerAlgorithm.Bytes(), signatureAlgorithm));
  // A signature is whole bytes: a count of unused bits beside them would write one certificate in two ways.
  size_t bitCount = 0;
  TRY(fields.Child(2).ReadBitString(signature, &bitCount));
  return bitCount == 8 * signature.Length() ? kOk : kDerBadContent;
}

Status X509Certificate::SerialNumberHex(ByteBufferBase& hex) const {
  hex.Clear();
  ByteReader in(tbs.serialDer);
  BerElement serial;
  return ScanBerElement(in, serial) ? AppendHex(hex, serial.Content()) : kOk;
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
  TRY(node.ParseAs(tag::kSequence, der));
  if (!IsDerEncoded(node.Bytes())) return kDerBadContent;
  ByteView signatureAlgorithm;
  return ParseTbs(node, tbs, signatureAlgorithm);
}

}  // namespace tamble
