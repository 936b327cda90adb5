/*
 * Builds a PKCS #12 file for one certificate and at most one private key, from the inside out.
 * Each bag is written to a DerWriter of its own and then embedded in a list of safes, which
 * becomes the content of the file and the input of its MAC. The key is encrypted within its bag,
 * while the certificate's safe is encrypted as a whole. Helpers leave elements open for their
 * callers, so the counts passed to DerCloseSeveral must match what was opened across them.
 */
#include "cert/store/pfx_writer.h"

#include "cert/der/oids.h"
#include "cert/store/pfx_encryption.h"
#include "crypto/random.h"
#include "framework/unicode.h"

namespace tamble {
namespace {

constexpr int32_t kPfxVersion = 3;
// Both bags carry this id, which is how a reader ties the key to its certificate. A constant is
// enough, as a file has one pair at most.
constexpr uint8_t kLocalKeyId[] = {1, 0, 0, 0};
constexpr size_t kFriendlyNameDigits = 18;
constexpr size_t kMacSaltLength = 20;

/// Opens two elements, SEQUENCE { type, [0] { ...: the shape of a ContentInfo, a SafeBag and a CertBag.
Status OpenTypedValue(DerWriter& writer, std::string_view type) {
  TRY(DerOpenConstructed(writer));
  TRY(DerAppendOid(writer, type));
  return DerOpenConstructed(writer, tag::Explicit(0));
}

Status AppendTypedOctets(DerWriter& writer, std::string_view type, ByteView octets) {
  TRY(OpenTypedValue(writer, type));
  TRY(DerAppendElement(writer, octets, tag::kOctetString));
  return DerCloseSeveral(writer, 2);
}

// Writes SEQUENCE { type, SET { value } }, an attribute with a single value.
Status AppendAttribute(DerWriter& writer, std::string_view type, ByteView value, uint8_t tag) {
  TRY(DerOpenConstructed(writer));
  TRY(DerAppendOid(writer, type));
  TRY(DerOpenConstructed(writer, tag::kSet));
  TRY(DerAppendElement(writer, value, tag));
  return DerCloseSeveral(writer, 2);
}

/// Ends the bag that OpenTypedValue began, and makes it a SafeContents of its own.
Status FinishOnlyBag(DerWriter& writer, ByteView friendlyName) {
  // Closes only the [0]. The bag's SEQUENCE stays open, because the attributes belong inside it,
  // after the value.
  TRY(DerCloseConstructed(writer));
  TRY(DerOpenConstructed(writer, tag::kSet));
  TRY(AppendAttribute(writer, oid::kLocalKeyId, kLocalKeyId, tag::kOctetString));
  if (!friendlyName.empty()) TRY(AppendAttribute(writer, oid::kFriendlyName, friendlyName, tag::kBmpString));
  TRY(DerCloseSeveral(writer, 2));
  // Wraps all that the writer holds, so the writer must contain nothing but this bag.
  return DerWrapInTag(writer, tag::kSequence);
}

/// Windows names the key's container after it when it imports the file, so it must differ from file to file.
Status MakeFriendlyName(ByteBuffer& name) {
  TRY(RandomBytes(kFriendlyNameDigits, name));
  // Maps a random byte to a decimal digit: 57 gives '7'.
  for (uint8_t& byte : name) byte = '0' + byte % 10;
  // A BMPString has two bytes per character, high byte first, so 18 digits become 36 bytes.
  return Utf8ToUtf16Be(name);
}

// The bag protects the key by itself, so the safe around it is plain data.
Status AppendKeySafe(DerWriter& writer, const KeyStore& key, std::string_view password, std::string_view encryption) {
  SecureByteBuffer der;
  ByteBuffer friendlyName;
  TRY(key.EncodePrivateKey(der, false));
  TRY(MakeFriendlyName(friendlyName));

  DerWriter bags;
  TRY(OpenTypedValue(bags, oid::kShroudedKeyBag));
  // This SEQUENCE holds the algorithm and the ciphertext. It must be closed again before
  // FinishOnlyBag, which expects just the two elements of OpenTypedValue to be open.
  TRY(DerOpenConstructed(bags));
  TRY(AppendEncryptedPkcs12Content(bags, encryption, password, der, tag::kOctetString));
  TRY(DerCloseConstructed(bags));
  TRY(FinishOnlyBag(bags, friendlyName));
  return AppendTypedOctets(writer, oid::kData, bags.output);
}

Status AppendCertificateSafe(DerWriter& writer, const X509Certificate& certificate, std::string_view password,
                             std::string_view encryption) {
  DerWriter der;
  DerWriter bags;
  TRY(certificate.EncodeDer(der));
  TRY(OpenTypedValue(bags, oid::kCertBag));
  TRY(AppendTypedOctets(bags, oid::kX509Certificate, der.output));
  TRY(FinishOnlyBag(bags, {}));

  TRY(OpenTypedValue(writer, oid::kEncryptedData));
  TRY(DerOpenConstructed(writer));
  TRY(DerAppendInteger(writer, 0));
  TRY(DerOpenConstructed(writer));
  TRY(DerAppendOid(writer, oid::kData));
  // The tag [0] stands in place of the OCTET STRING's own. The four elements closed next are the
  // ContentInfo, its [0], the EncryptedData and the EncryptedContentInfo.
  TRY(AppendEncryptedPkcs12Content(writer, encryption, password, bags.output, tag::Implicit(0)));
  return DerCloseSeveral(writer, 4);
}

Status AppendMacData(DerWriter& writer, std::string_view password, ByteView authenticatedSafe) {
  ByteBuffer salt;
  ByteBuffer mac;
  TRY(RandomBytes(kMacSaltLength, salt));
  TRY(ComputePkcs12Mac(password, salt, authenticatedSafe, mac));

  TRY(DerOpenConstructed(writer));
  TRY(DerOpenConstructed(writer));
  TRY(WriteAlgorithmIdentifier(oid::kSha1, writer, false));
  TRY(DerAppendElement(writer, mac, tag::kOctetString));
  TRY(DerCloseConstructed(writer));
  TRY(DerAppendElement(writer, salt, tag::kOctetString));
  // The iteration count is left out, which in DER means its default of 1, the count that
  // ComputePkcs12Mac uses.
  return DerCloseConstructed(writer);
}

}  // namespace

Status WritePfx(const X509Certificate& certificate, std::string_view password, const KeyStore& key,
                std::string_view keyEncryptionOid, std::string_view certificateEncryptionOid, ByteBufferBase& out) {
  DerWriter safe;
  if (key.type != KeyType::kNone) TRY(AppendKeySafe(safe, key, password, keyEncryptionOid));
  TRY(AppendCertificateSafe(safe, certificate, password, certificateEncryptionOid));
  // The wrapping has to precede both uses below: the MAC covers exactly the bytes that go into the
  // OCTET STRING.
  TRY(DerWrapInTag(safe, tag::kSequence));

  DerWriter pfx;
  TRY(DerAppendInteger(pfx, kPfxVersion));
  TRY(AppendTypedOctets(pfx, oid::kData, safe.output));
  // MacData is optional in PKCS #12, and a file written in FIPS mode ends without it.
  if (!ProcessSettings::UseFIPSCompliantAPI) TRY(AppendMacData(pfx, password, safe.output));
  TRY(DerWrapInTag(pfx, tag::kSequence));
  return out.Assign(pfx.output);
}

}  // namespace tamble
