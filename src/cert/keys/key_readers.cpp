/*
 * Turns DER into key parts, either from bare forms (PKCS #1, a DSA sequence, SEC 1) or from the
 * SubjectPublicKeyInfo and PrivateKeyInfo wrappers. For a wrapper the algorithm identifier is read
 * first: its OID picks the KeyType, and the type picks the reader for the key bytes. Domain
 * parameters or the curve are set before the key itself, since a public point or a DSA public
 * value cannot be worked out without them. The DSA and EC private readers accept both forms and
 * tell them apart by the second element.
 */
#include "cert/keys/key_readers.h"

#include "cert/der/asn1_node.h"
#include "cert/der/oid_names.h"
#include "cert/keys/ec_parameters.h"
#include "framework/table_lookup.h"

namespace tamble {
namespace {

using Numbers = std::initializer_list<ByteBufferBase*>;

/// Reads a SEQUENCE of INTEGERs, after a version if it has one.
Status ReadNumbers(ByteView der, bool hasVersion, Numbers numbers) {
  // Numbers are matched by position alone, so the caller's list must follow the order of the
  // format. The version is stepped over without a look at its value, and elements after the last
  // listed number are not examined.
  Asn1Node sequence;
  TRY(sequence.Parse(der));
  Asn1Node::Iterator fields = sequence.begin();
  if (hasVersion) ++fields;
  for (ByteBufferBase* number : numbers) TRY(fields.Take().ReadIntegerBytes(*number));
  return kOk;
}

// For a lone INTEGER outside a SEQUENCE, as DSA stores x in a PrivateKeyInfo and y in a
// SubjectPublicKeyInfo.
Status ReadNumber(ByteView der, ByteBufferBase& number) {
  ByteReader in(der);
  BerElement element;
  return ScanBerElement(in, element) ? element.ReadIntegerBytes(number) : kDerBadElement;
}

Status ReadDsaParameters(ByteView der, DsaKeyParts& parts) {
  return ReadNumbers(der, false, {&parts.p, &parts.q, &parts.g});
}

/// In a PrivateKeyInfo the algorithm names the curve, and any parameters of the key itself are passed over.
Status ReadSec1Key(ByteView der, bool curveIsKnown, EcKeyParts& parts) {
  Asn1Node key;
  TRY(key.Parse(der, 2));
  Asn1Node::Iterator fields = key.begin();
  // So little else is required that bytes decrypted with a wrong password would now and then pass for a key.
  if (fields.Take().Tag() != tag::kInteger || (*fields).Tag() != tag::kOctetString) return kDerBadContent;
  // The tag check above looked at this element without stepping past it, so this Take still gets
  // the private value.
  TRY(fields.Take().ReadContent(parts.d));

  // Taken even when the curve is known, so that the iterator moves on to the public key behind it.
  const ByteView parameters = fields.TakeIf(tag::Explicit(0)).Content();
  // This must come before the public point, which is decoded for the curve set here. Without
  // parameters the curve stays as the caller left it.
  if (!parameters.empty() && !curveIsKnown) TRY(ReadEcParameters(parameters, parts));

  const BerElement publicKey = fields.TakeIf(tag::Explicit(1));
  // A missing public key is no failure: the parts then hold just the private value, to be
  // completed later.
  if (publicKey.Content().empty()) return kOk;
  BerElement bits;
  ByteView point;
  TRY(ReadInnerElement(publicKey, bits));
  TRY(bits.ReadBitString(point));
  return parts.DecodePublicPoint(point);
}

/// The fields of a PrivateKeyInfo that every algorithm reads.
struct PrivateKeyInfo {
  Status Parse(ByteView der) {
    TRY(fields.Parse(der, 2));
    return ReadAlgorithmIdentifier(fields.Child(1).Bytes(), algorithm);
  }
  // Children 0, 1 and 2 are the version, the algorithm and the OCTET STRING whose content is the
  // key in its own format.
  ByteView Key() const { return fields.Child(2).Content(); }
  /// The attributes and the public key.
  Asn1Node::Iterator OptionalFields() const { return ++ ++ ++fields.begin(); }

  Asn1Node fields;
  AlgorithmIdentifier algorithm;
};

Status ReadPkcs8Rsa(const PrivateKeyInfo& info, KeyStore& key) {
  RsaKeyParts& parts = key.rsa;
  TRY(ReadRsaPkcs1PrivateKey(info.Key(), parts));
  // With d and both primes at hand, the CRT numbers from the file are dropped and computed anew,
  // so wrong ones do not survive. A key without primes keeps what was read.
  if (!parts.d.IsEmpty() && parts.HasPrimes()) {
    for (ByteBufferBase* derived : Numbers{&parts.dP, &parts.dQ, &parts.qInv}) derived->Clear();
    TRY(parts.ComputeCrtParts());
  }
  const BerElement attributes = info.OptionalFields().Take();
  return attributes.IsPresent() ? ReadAttributeValueList(attributes, key.attributeNames, key.attributeValues) : kOk;
}

// The parameters p, q and g sit in the algorithm identifier and the key is x alone. The public
// value is not stored, so it is computed last, from all four.
Status ReadPkcs8Dsa(const PrivateKeyInfo& info, DsaKeyParts& parts) {
  TRY(ReadDsaParameters(info.algorithm.parameters, parts));
  TRY(ReadNumber(info.Key(), parts.x));
  return parts.ComputePublicKey();
}

Status ReadPkcs8Ec(const PrivateKeyInfo& info, EcKeyParts& parts) {
  TRY(ReadEcParameters(info.algorithm.parameters, parts));
  return ReadSec1Key(info.Key(), true, parts);
}

/// RFC 8410 has a BIT STRING here; our own writer leaves out its count of unused bits.
Status ReadOptionalPublicKey(ByteView content, EcKeyParts& parts) {
  // If the field size is 32, then 33 bytes starting with 0 lose that first byte, while 32 bytes
  // are kept whole even when they start with 0. The length is tested first, so empty content is
  // never indexed.
  const bool hasCount = content.size() == static_cast<size_t>(CurveFieldSize(parts.curveId)) + 1 && content[0] == 0;
  return parts.publicKey.Assign(content.subspan(hasCount ? 1 : 0));
}

Status ReadPkcs8Edwards(const PrivateKeyInfo& info, KeyStore& key) {
  BerElement privateKey;
  // The curve has to be set before the loop below, because ReadOptionalPublicKey measures the
  // public key against its field size.
  TRY(key.eddsa.SetCurveByOid(info.algorithm.oid.Text()));
  // The private key is wrapped twice: the outer OCTET STRING holds another one, and the inner
  // content is the key.
  TRY(ReadInnerElement(info.fields.Child(2), privateKey));
  TRY(privateKey.ReadContent(key.eddsa.privateKey));

  constexpr uint8_t kExplicitBits = tag::Explicit(0);
  for (Asn1Node::Iterator fields = info.OptionalFields(); fields != info.fields.end(); ++fields) {
    const BerElement& field = *fields;
    if (field.Tag() == tag::Implicit(1)) TRY(ReadOptionalPublicKey(field.Content(), key.eddsa));
    // Tests the context-specific and constructed bits, 0xA0 together. A public key tagged 0x81
    // leaves 0x80 under this mask and so is not taken for attributes.
    if ((field.Tag() & kExplicitBits) == kExplicitBits) {
      TRY(ReadAttributeValueList(field, key.attributeNames, key.attributeValues));
    }
  }
  // Computes the public key if the file had none. It goes by key.type, which DecodePrivateKeyInfo
  // sets beforehand.
  return key.CompleteParts();
}

/// The traditional forms have an INTEGER or an OCTET STRING where a PrivateKeyInfo has its algorithm.
bool IsPrivateKeyInfo(ByteView der) {
  Asn1Node fields;
  // DER that does not parse gives false, so the traditional reader is the one to report the error.
  return fields.Parse(der).Ok() && fields.Child(1).Tag() == tag::kSequence;
}

KeyType KeyTypeOfAlgorithm(std::string_view oid) {
  constexpr std::pair<std::string_view, KeyType> kTypes[] = {
      {"RSA", KeyType::kRsa}, {"DSA", KeyType::kDsa}, {"IdEcPublicKey", KeyType::kEc}, {"EdDSA", KeyType::kEdDsa}};
  const std::string_view algorithm = PublicKeyAlgorithmName(oid);
  const auto* row = FindRowIf(kTypes, [&](const auto& entry) { return entry.first == algorithm; });
  return row != nullptr ? row->second : KeyType::kNone;
}

Status ReadPublicKey(const AlgorithmIdentifier& algorithm, KeyType type, ByteView bits, KeyStore& key) {
  switch (type) {
    case KeyType::kRsa: return ReadRsaPkcs1PublicKey(bits, key.rsa);
    case KeyType::kDsa: TRY(ReadDsaParameters(algorithm.parameters, key.dsa)); return ReadNumber(bits, key.dsa.y);
    case KeyType::kEc: TRY(ReadEcParameters(algorithm.parameters, key.ec)); return key.ec.DecodePublicPoint(bits);
    case KeyType::kEdDsa: TRY(key.eddsa.SetCurveByOid(algorithm.oid.Text())); return key.eddsa.publicKey.Assign(bits);
    default: return kOk;
  }
}

}  // namespace

Status SubjectPublicKeyInfo::CopyFrom(const SubjectPublicKeyInfo& other) {
  TRY(algorithm.CopyFrom(other.algorithm));
  return key.CopyFrom(other.key);
}

Status DecodeSubjectPublicKeyInfo(ByteView der, SubjectPublicKeyInfo& info) {
  Asn1Node fields;
  ByteView bits;
  TRY(fields.Parse(der));
  // Exactly an algorithm and a BIT STRING; a longer sequence, such as a PrivateKeyInfo with its
  // version, is refused.
  if (fields.ChildCount() != 2) return kDerBadElement;
  TRY(ReadAlgorithmIdentifier(fields.Child(0).Bytes(), info.algorithm));
  TRY(fields.Child(1).ReadBitString(bits));

  const KeyType type = KeyTypeOfAlgorithm(info.algorithm.oid.Text());
  // Clears what an earlier use left behind. The type is set only after the parts were read, so a
  // failure in between leaves a key of type kNone.
  info.key = {};
  TRY(ReadPublicKey(info.algorithm, type, bits, info.key));
  info.key.type = type;
  return kOk;
}

// Reads into a local first, so a failure leaves the caller's key as it was.
Status ReadPublicKeyInfo(KeyStore& key, ByteView der) {
  SubjectPublicKeyInfo info;
  TRY(DecodeSubjectPublicKeyInfo(der, info));
  key = std::move(info.key);
  return kOk;
}

Status ReadSubjectPublicKeyBits(ByteView der, ByteView& bits, ByteBufferBase& errorText) {
  Asn1Node fields;
  // A BIT STRING that cannot be read returns its own status and leaves errorText alone; the text
  // is for a wrong outer structure.
  if (fields.Parse(der).Ok() && fields.ChildCount() == 2) return fields.Child(1).ReadBitString(bits);
  TRY(errorText.AssignString("Invalid SubjectPublicKeyInfo ASN.1 structure"));
  return kDerBadContent;
}

Status ReadRsaPkcs1PublicKey(ByteView der, RsaKeyParts& parts) { return ReadNumbers(der, false, {&parts.n, &parts.e}); }

Status ReadRsaPkcs1PrivateKey(ByteView der, RsaKeyParts& parts) {
  return ReadNumbers(der, true, {&parts.n, &parts.e, &parts.d, &parts.p, &parts.q, &parts.dP, &parts.dQ, &parts.qInv});
}

Status ReadDsaPublicKey(ByteView der, DsaKeyParts& parts) {
  return ReadNumbers(der, false, {&parts.p, &parts.q, &parts.g, &parts.y});
}

Status ReadDsaPrivateKey(ByteView der, DsaKeyParts& parts) {
  // In this form y is taken from the file, and it comes before x. The PrivateKeyInfo form computes
  // it instead.
  if (!IsPrivateKeyInfo(der)) return ReadNumbers(der, true, {&parts.p, &parts.q, &parts.g, &parts.y, &parts.x});
  PrivateKeyInfo info;
  TRY(info.Parse(der));
  return ReadPkcs8Dsa(info, parts);
}

Status ReadEcPrivateKey(ByteView der, EcKeyParts& parts) {
  if (!IsPrivateKeyInfo(der)) return ReadSec1Key(der, false, parts);
  PrivateKeyInfo info;
  TRY(info.Parse(der));
  return ReadPkcs8Ec(info, parts);
}

Status DecodePrivateKeyInfo(ByteView der, KeyEntry& entry) {
  PrivateKeyInfo info;
  TRY(info.Parse(der));
  TRY(info.fields.Child(0).ReadInteger(entry.version));
  TRY(entry.algorithm.Assign(info.algorithm.oid));

  KeyStore& key = entry.key;
  // The type must be set before the switch: ReadPkcs8Edwards ends in CompleteParts, which does
  // nothing for a key of type kNone.
  key = {};
  // An RSASSA-PSS key holds the same numbers as any RSA key; what it may do is for its certificate to say.
  key.type = KeyTypeOfAlgorithm(entry.algorithm.Text());
  switch (key.type) {
    case KeyType::kRsa: return ReadPkcs8Rsa(info, key);
    case KeyType::kDsa: return ReadPkcs8Dsa(info, key.dsa);
    case KeyType::kEc: return ReadPkcs8Ec(info, key.ec);
    case KeyType::kEdDsa: return ReadPkcs8Edwards(info, key);
    default: return kDerBadContent;
  }
}

}  // namespace tamble
