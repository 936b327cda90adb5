/*
 * Unpacks a PKCS #12 file into certificates and keys with their local key ids. Parse goes down the
 * nesting: the outer content holds a list of safes, plain or encrypted, a safe holds bags, and a
 * bag gives a certificate or a key. PfxReader carries the password and the KDF budget down to the
 * decryptions and writes results and error texts straight into the PfxContent, so a failure can
 * leave it partly filled. KeyOfCertificate ties the two lists together afterwards, by id or else
 * by position.
 */
#include "cert/store/pfx_content.h"

#include "cert/der/asn1_node.h"
#include "cert/der/oids.h"
#include "cert/store/pfx_encryption.h"

namespace tamble {
namespace {

/// SEQUENCE { type, [0] value, ... }: the shape of a ContentInfo, a SafeBag and a CertBag.
struct TypedValue {
  Status Parse(ByteView der) {
    TRY(fields.Parse(der));
    TRY(fields.Child(0).ReadOid(type));
    return ReadInnerElement(fields.Child(1), value);
  }

  Asn1Node fields;
  ByteBuffer type;
  BerElement value;
};

// TypedValue::Parse lets a third field pass because a SafeBag may have attributes there. A
// ContentInfo has none, so the count is tested here.
Status ReadContentInfo(const BerElement& element, TypedValue& content) {
  TRY(content.Parse(element.Bytes()));
  return content.fields.ChildCount() == 2 ? kOk : kDerBadElement;
}

class PfxReader {
 public:
  PfxReader(PfxContent& pfx, std::string_view password, KdfBudget* budget)
      : pfx(pfx), password(password), budget(budget) {}

  Status ReadAuthenticatedSafe(const BerElement& element) {
    TypedValue outer;
    SecureByteBuffer der;
    Asn1Node contents;
    TRY(ReadContentInfo(element, outer));
    if (!outer.type.Equals(oid::kData)) return kDerBadElement;
    TRY(ReadOctets(outer.value, der));
    TRY(contents.Parse(der));
    for (const BerElement& content : contents) TRY(ReadSafe(content));
    return kOk;
  }

  // Stores the parts of the MAC and computes nothing. The iteration count is optional, and without
  // it macIterations keeps the value it had.
  Status ReadMacData(const BerElement& element) {
    Asn1Node fields;
    Asn1Node digestInfo;
    Asn1Node algorithm;
    TRY(fields.Parse(element, 2));
    TRY(digestInfo.Parse(fields.Child(0)));
    if (digestInfo.ChildCount() != 2) return kDerBadElement;
    TRY(algorithm.Parse(digestInfo.Child(0)));
    TRY(algorithm.Child(0).ReadOid(pfx.macAlgorithm));
    TRY(digestInfo.Child(1).ReadContent(pfx.mac));
    TRY(fields.Child(1).ReadContent(pfx.macSalt));
    return fields.ChildCount() > 2 ? fields.Child(2).ReadInteger(pfx.macIterations) : kOk;
  }

 private:
  Status SetDecodeError(std::string_view text) {
    pfx.errorText = text;
    return kDerBadContent;
  }

  // The condition is evaluated before the call, so a text that it set itself is replaced by this
  // one. A bad salt in an encrypted safe ends as "Failed to decode
  // ContentEncryptionAlgorithmIdentifier.", but in a shrouded key bag as "Failed to decode
  // algorithm.salt."
  Status Require(bool holds, std::string_view otherwise) { return holds ? kOk : SetDecodeError(otherwise); }

  Status ReadOctets(const BerElement& string, ByteBufferBase& out) {
    const Status status = JoinOctetStrings(string, out);
    return status == kDerBadContent ? SetDecodeError("Error on ParseMultiOctStr, wrong ASN type.") : status;
  }

  Status ReadSafe(const BerElement& element) {
    TypedValue content;
    SecureByteBuffer bags;
    TRY(ReadContentInfo(element, content));
    if (content.type.Equals(oid::kData)) {
      TRY(ReadOctets(content.value, bags));
    } else {
      TRY(Require(content.type.Equals(oid::kEncryptedData), "Failed to parse AuthenticatedSafe."));
      TRY(ReadPkcs12EncryptedData(content.value, bags));
    }
    return ReadSafeContents(bags);
  }

  Status ReadPbeParameters(const BerElement& element, PbeParameters& pbe) {
    Asn1Node algorithm;
    Asn1Node parameters;
    TRY(Require(algorithm.Parse(element).Ok(), "Failed to decode algorithm."));
    TRY(Require(algorithm.Child(0).ReadOid(pbe.oid).Ok(), "Failed to decode algorithm.algOID"));
    TRY(Require(parameters.Parse(algorithm.Child(1)).Ok(), "Failed to decode algorithm.parameters"));
    // PBES2 nests its salt and iteration count deeper, so for it the salt field carries the whole
    // parameters and iterations is left alone. The other schemes overwrite the field with their
    // first child.
    pbe.salt = parameters.Bytes();
    // The same budget goes to each decryption, so the KDF costs of all bags count against one
    // limit.
    pbe.budget = budget;
    if (pbe.oid.Equals(oid::kPbes2)) return kOk;
    TRY(Require(parameters.Child(0).ReadContent(pbe.salt).Ok(), "Failed to decode algorithm.salt."));
    return Require(parameters.Child(1).ReadInteger(pbe.iterations).Ok(), "Failed to decode algorithm.iteration.");
  }

  Status ReadPkcs12EncryptedData(const BerElement& element, ByteBufferBase& out) {
    Asn1Node data;
    Asn1Node info;
    int32_t version = 0;
    PbeParameters pbe;
    ByteBuffer ciphertext;
    TRY(Require(data.Parse(element).Ok() && data.ChildCount() == 2, "Failed to parse EncryptedData."));
    TRY(Require(data.Child(0).ReadInteger(version).Ok(), "Failed to parse CMSVersion."));
    TRY(Require(info.Parse(data.Child(1)).Ok(), "Failed to decode EncryptedContentInfo."));
    TRY(Require(info.ChildCount() == 3, "Invalid EncryptedContentInfo."));
    TRY(Require(ReadPbeParameters(info.Child(1), pbe).Ok(), "Failed to decode ContentEncryptionAlgorithmIdentifier."));
    TRY(ReadOctets(info.Child(2), ciphertext));
    return DecryptPkcs12Content(pbe, password, ciphertext, out);
  }

  Status ReadSafeContents(ByteView der) {
    Asn1Node bags;
    TRY(bags.Parse(der));
    for (const BerElement& bag : bags) TRY(ReadSafeBag(bag));
    return kOk;
  }

  Status ReadSafeBag(const BerElement& element) {
    TypedValue bag;
    PackedStringList names;
    PackedStringList values;
    TRY(bag.Parse(element.Bytes()));
    if (bag.fields.ChildCount() > 2) TRY(ReadAttributeValueList(bag.fields.Child(2), names, values));
    const std::string_view keyId = values.At(names.IndexOf(oid::kLocalKeyId));

    if (bag.type.Equals(oid::kCertBag)) return ReadCertBag(bag.value, keyId);
    if (bag.type.Equals(oid::kShroudedKeyBag)) return ReadShroudedKeyBag(bag.value, keyId);
    if (bag.type.Equals(oid::kKeyBag)) return ReadKeyBag(bag.value.Bytes(), keyId);
    // A bag of another type fails the whole file instead of being skipped.
    return SetDecodeError("Failed to parse SafeBag.");
  }

  Status ReadCertBag(const BerElement& element, std::string_view keyId) {
    TypedValue bag;
    ByteBuffer der;
    TRY(Require(bag.Parse(element.Bytes()).Ok() && bag.type.Equals(oid::kX509Certificate), "Failed to parse CertBag."));
    TRY(ReadOctets(bag.value, der));
    auto certificate = MakeUnique<X509Certificate>();
    if (certificate) TRY(ParseX509Certificate(der, *certificate));
    TRY(pfx.certificates.Append(std::move(certificate)));
    // The ids must grow in step with the certificates, as KeyOfCertificate uses one index for both
    // lists.
    return pfx.certificateKeyIds.AppendString(keyId);
  }

  Status ReadShroudedKeyBag(const BerElement& element, std::string_view keyId) {
    Asn1Node fields;
    PbeParameters pbe;
    ByteBuffer ciphertext;
    SecureByteBuffer der;
    TRY(Require(fields.Parse(element).Ok() && fields.ChildCount() == 2, "Failed to parse PKCS8ShroudedKeyBag."));
    TRY(ReadPbeParameters(fields.Child(0), pbe));
    TRY(ReadOctets(fields.Child(1), ciphertext));
    TRY(DecryptPkcs12Content(pbe, password, ciphertext, der));
    return ReadKeyBag(der, keyId);
  }

  Status ReadKeyBag(ByteView der, std::string_view keyId) {
    auto entry = MakeUnique<KeyEntry>();
    // A wrong password may surface only here, as decrypted bytes that are no key, hence the
    // status. Plain key bags come through here too and report the same.
    if (entry && DecodePrivateKeyInfo(der, *entry).Failed()) {
      pfx.errorText = "Private key is not parsed.";
      return kWrongPassword;
    }
    TRY(pfx.keys.Append(std::move(entry)));
    return pfx.keyIds.AppendString(keyId);
  }

  PfxContent& pfx;
  std::string_view password;
  KdfBudget* budget;
};

// Bags without an id must not match each other, or each such certificate would be given the first
// key without an id.
size_t FindKeyId(const PackedStringList& ids, std::string_view id) { return id.empty() ? kNotFound : ids.IndexOf(id); }

}  // namespace

Status PfxContent::Parse(ByteView der, std::string_view password, KdfBudget* budget) {
  Asn1Node fields;
  TRY(fields.Parse(der, 2));
  TRY(fields.Child(0).ReadInteger(version));
  PfxReader reader(*this, password, budget);
  TRY(reader.ReadAuthenticatedSafe(fields.Child(1)));
  return fields.ChildCount() > 2 ? reader.ReadMacData(fields.Child(2)) : kOk;
}

// The id decides first. Position is the fallback, but not for a key whose id belongs to some
// certificate: with certificate ids "" and "A" and a single key "A", index 0 gets null and index 1
// gets the key. In a file without certificates no id can match, so index i gives key i, which
// CertStore::AddPfx relies on.
const KeyStore* PfxContent::KeyOfCertificate(size_t index) const {
  const KeyEntry* entry = keys.At(FindKeyId(keyIds, certificateKeyIds.At(index)));
  if (entry == nullptr && FindKeyId(certificateKeyIds, keyIds.At(index)) == kNotFound) entry = keys.At(index);
  return entry != nullptr ? &entry->key : nullptr;
}

}  // namespace tamble
