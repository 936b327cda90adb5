/*
 * Parses a text as XML and walks its elements in document order, turning each recognised one into
 * an entry of the certificate or the key list. The walk goes into an element only when it is not
 * recognised, so nothing inside a key or certificate element becomes an entry of its own. The
 * first failure ends the read, and the lists then keep what was added before it.
 */
#include "cert/store/xml_key_values.h"

#include "cert/cert_status.h"
#include "framework/base64.h"
#include "framework/xml/xml_document.h"

namespace tamble {
namespace {

constexpr std::string_view kRsaKeyValue = "RSAKeyValue";
constexpr std::string_view kDsaKeyValue = "DSAKeyValue";
constexpr std::string_view kX509Data = "X509Data";

/// A child element that holds Base64.
struct Part {
  std::string_view name;
  ByteBufferBase& bytes;
};

// The cursor is passed by value, so moving to the child leaves the caller's on the parent, ready
// for the next part.
Status ReadPart(XmlCursor element, const Part& part) {
  TRY(element.FindChild(part.name));
  TRY(part.bytes.AssignString(element.ElementText()));
  return Base64DecodeInPlace(part.bytes);
}

Status ReadParts(XmlCursor element, std::initializer_list<Part> required, std::initializer_list<Part> optional = {}) {
  for (const Part& part : required) {
    TRY(ReadPart(element, part));
    // An element that is there but empty gives kBadKeyFile, while an absent one has already failed
    // with kXmlNoSuchChild.
    if (part.bytes.IsEmpty()) return kBadKeyFile;
  }
  for (const Part& part : optional) {
    // Only absence is forgiven: an optional part with bad Base64 still fails the whole key.
    if (const Status status = ReadPart(element, part); status != kXmlNoSuchChild) TRY(status);
  }
  return kOk;
}

// The key joins the list before its parts are read, so after a failure the last entry may be half
// filled.
Status AppendKey(XmlCursor element, KeyStoreList& keys) {
  KeyStore* key = keys.AppendNew();
  if (key == nullptr) return kOutOfMemory;
  if (element.HasName(kRsaKeyValue)) {
    key->type = KeyType::kRsa;
    RsaKeyParts& rsa = key->rsa;
    return ReadParts(element, {{"Modulus", rsa.n}, {"Exponent", rsa.e}},
                     {{"D", rsa.d}, {"P", rsa.p}, {"Q", rsa.q}, {"InverseQ", rsa.qInv}});
  }
  key->type = KeyType::kDsa;
  DsaKeyParts& dsa = key->dsa;
  return ReadParts(element, {{"P", dsa.p}, {"Q", dsa.q}, {"G", dsa.g}}, {{"Y", dsa.y}, {"X", dsa.x}});
}

Status AppendCertificate(XmlCursor element, X509CertificateList& certificates) {
  ByteBuffer der;
  TRY(ReadParts(element, {{"X509Certificate", der}}));
  return AppendParsedCertificate(der, certificates);
}

/// Moves to the next element in document order that is not inside this one; false at the end.
bool LeaveElement(XmlCursor& cursor) {
  // In <a><b/></a><c/>, b has no next sibling, so the cursor climbs to a and from there reaches c.
  while (cursor.NextSibling().Failed()) {
    if (cursor.SelectParent().Failed()) return false;
  }
  return true;
}

}  // namespace

Status ReadXmlKeyValues(std::string_view text, X509CertificateList& certificates, KeyStoreList& keys) {
  // A plain text search spares other input the cost of a DOM. The names may still occur outside
  // element names, hence the second check at the end.
  if (!Contains(text, kDsaKeyValue) && !Contains(text, kRsaKeyValue) && !Contains(text, kX509Data)) return kBadKeyFile;
  XmlDocument xml;
  xml.parser.BuildDOM = true;
  TRY(xml.Parse(text));
  TRY(xml.Finish());

  XmlCursor cursor = xml.Selected();
  for (bool more = true; more;) {
    if (Contains(cursor.ElementName(), kX509Data)) {
      TRY(AppendCertificate(cursor, certificates));
    } else if (cursor.HasName(kRsaKeyValue) || cursor.HasName(kDsaKeyValue)) {
      TRY(AppendKey(cursor, keys));
    } else if (cursor.FirstChild().Ok()) {
      // The cursor now stands on the child, which must be examined itself before LeaveElement may
      // pass it.
      continue;
    }
    more = LeaveElement(cursor);
  }
  return certificates.IsEmpty() && keys.IsEmpty() ? kBadKeyFile : kOk;
}

}  // namespace tamble
