/*
 * Checks the reading of PKCS #7 and CMS messages: certificate collections, signed messages and
 * enveloped ones. Whole messages come from fixtures, while rare or malformed shapes are assembled
 * from hex by the helpers at the top. Signed messages are not just parsed: the tests recompute the
 * digest and verify the signature from the parsed fields, so a field that is cut wrongly shows up
 * there.
 */
#include "cert/cms/pkcs7_content.h"
#include "cert/der/oids.h"
#include "cert/store/p7b_content.h"
#include "crypto/crypto_component.h"
#include "fixtures.h"

namespace tamble {
namespace {

// Spaces in the hex literals only set the DER elements apart for the reader.
std::string Bytes(std::string_view hex) { return std::string(AsText(FromHex(hex))); }

Pkcs7Content MessageOf(const std::string& bytes) {
  Pkcs7Content message;
  REQUIRE_OK(message.Parse(AsBytes(bytes)));
  return message;
}

/// A ContentInfo around a SignedData that has these fields after its content.
std::string SignedDataWith(const std::string& fields) {
  // Version 1, an empty set of digest algorithms, and a content that has a type but no data. The
  // caller's fields follow: certificates under [0], revocation lists under [1], then the set of
  // signers.
  const std::string signedData = DerElement(tag::kSequence, Bytes("020101 3100 3003 06012a") + fields);
  return DerElement(tag::kSequence, Bytes("0609 2a864886f70d010702") + DerElement(tag::Explicit(0), signedData));
}

std::string SubjectsOf(const X509CertificateList& certificates) {
  std::string subjects;
  for (const X509Certificate& certificate : certificates) subjects.append(certificate.tbs.subject.Text()) += ';';
  return subjects;
}

// Gives the first value of the first attribute of this type, or an empty view if there is none.
std::string_view FirstValue(const CmsAttributeList& attributes, std::string_view type) {
  for (const CmsAttribute& attribute : attributes) {
    if (attribute.oid.Equals(type)) return attribute.values.At(0);
  }
  return {};
}

TEST_CASE("a PKCS #7 collection loads leaf first") {
  // The same collection as DER, as bare base64 and as PEM; all three must load alike.
  for (const std::string& input : {Fixture("chain.p7b"), Base64Of(Fixture("chain.p7b")), Fixture("chain.p7b.pem")}) {
    CertStore store;
    REQUIRE_OK(store.Load(AsBytes(input), {.certificatesOnly = true}));
    CHECK_EQ(store.storeType, StoreType::kP7bData);
    CHECK_EQ(SubjectsOf(store.entries[0].certificates), "CN=leaf;CN=middle;O=Tests, CN=ec;O=Tests, CN=dsa;");
    CHECK_OK(store.SelectBySubject("CN=middle"));
    CHECK(store.CurrentKey()->Equals(FixtureKey("ed25519.pub")));
  }
}

TEST_CASE("certificates that issued each other, in a long ring, are put in order") {
  constexpr int kCount = 300;
  P7bContent p7b;
  REQUIRE_OK(p7b.certificates.SetCount(kCount));
  for (int i = 0; i < kCount; ++i) {
    REQUIRE_OK(p7b.certificates[i].tbs.issuer.AssignInt64(i));
    // Certificate i is issued by name i and has the name i + 1, so its issuer is certificate i -
    // 1. The last one is named 0, which closes the ring and leaves no leaf to start from.
    REQUIRE_OK(p7b.certificates[i].tbs.subject.AssignInt64((i + 1) % kCount));
  }
  REQUIRE_OK(p7b.OrderByIssuer());
  // Each certificate is followed by its issuer: the first has issuer 299 and subject 0, the next
  // issuer 298 and subject 299.
  for (int i = 0; i < kCount; ++i) REQUIRE_EQ(p7b.certificates[i].tbs.issuer.ToInt(), kCount - 1 - i);
}

TEST_CASE("what is no PKCS #7 collection") {
  // In the last row the certificate set holds one empty [1] element (a100) and the set of signers
  // is empty (3100), so there is structure but no certificate.
  const std::pair<std::string, Status> cases[] = {
      {"", kDerBadElement},
      {Bytes("3003 06012a"), kDerBadElement},
      {Fixture("signed-nocerts.cms"), kDerBadElement},
      {SignedDataWith(DerElement(tag::Explicit(0), Fixture("ec.der")) + Bytes("a100")), kDerBadElement},
      {Fixture("crl-only.p7b"), kDerBadContent},
      {Fixture("enveloped.cms"), kDerBadContent},
      {SignedDataWith(Bytes("a002 a100 3100")), kDerBadContent},
  };
  for (const auto& row : cases) {
    CAPTURE(&row - cases);
    P7bContent p7b;
    CHECK_EQ(ReadP7b(AsBytes(row.first), p7b), row.second);
  }
}

TEST_CASE("a signed message, whole or streamed, gives all that verifying it takes") {
  for (const std::string& input :
       {Fixture("signed.cms"), Fixture("signed-stream.cms"), Base64Of(Fixture("signed.cms"))}) {
    const Pkcs7Content message = MessageOf(input);
    REQUIRE(message.signedData.get() != nullptr);
    const CmsSignedData& data = *message.signedData;
    CHECK(data.content.Equals(Fixture("message")));
    CHECK_EQ(data.digestAlgorithms[0].oid.Text(), oid::kSha256);
    REQUIRE_EQ(data.signerInfos.Count(), 1);

    const CmsSignerInfo& signer = data.signerInfos[0];
    ByteBuffer digest;
    REQUIRE_OK(HashOneShot(EngineId::kSha256, data.content, digest));
    CHECK_EQ(signer.issuer.Text(), "CN=middle");
    CHECK_EQ(ToHex(signer.serialNumber), "f3");
    // A DER integer whose top bit is set needs a leading zero to stay positive, so f3 is encoded
    // as 00f3. The element keeps that zero and the number drops it.
    CHECK_EQ(ToHex(signer.serialElement), "00f3");
    CHECK_EQ(FirstValue(signer.signedAttributes, oid::kContentType), data.contentType.Text());
    // The signature covers the attributes, and this digest is what ties them to the content.
    CHECK_EQ(FirstValue(signer.signedAttributes, oid::kMessageDigest), digest.Text());

    ByteBuffer attributes = BufferOf(signer.signedAttributesDer);
    // In the message the attributes carry an implicit [0] tag, but the signature is made over them
    // encoded as a SET. Without this change of the first byte, verification fails.
    attributes.SetByteAt(0, tag::kSet);
    CHECK_OK(data.certificates[0].Certificate()->PublicKey().VerifyMessage(signer.signature, attributes, {"SHA256"}));
  }

  const Pkcs7Content detached = MessageOf(Fixture("signed-keyid.cms"));
  const CmsSignerInfo& signer = detached.signedData->signerInfos[0];
  const X509Certificate& leaf = *detached.signedData->certificates[0].Certificate();
  CHECK(detached.signedData->content.IsEmpty());
  CHECK(signer.issuer.IsEmpty());
  // The extension's value is itself an OCTET STRING, so its two bytes of tag and length are
  // skipped before comparing.
  CHECK_EQ(ToHex(signer.keyIdentifier), ToHex(FindExtensionValue(leaf, "2.5.29.14").subspan(2)));
  // This signer has no signed attributes, so the signature covers the message itself.
  CHECK_OK(leaf.PublicKey().VerifyMessage(signer.signature, AsBytes(Fixture("message")), {"SHA256"}));
}

TEST_CASE("the rarer fields of a SignedData") {
  // Version 0, a certificate and one attribute: type 06012b with the value set 31020500.
  const std::string info = Bytes("020100") + Fixture("ec.der") + Bytes("3109 3007 06012b 3102 0500");
  const std::string extended =
      DerElement(tag::Explicit(0), DerElement(tag::kSequence, info) + Bytes("3005 06012c 0500 030200ff"));
  // Version 3, the signer's key identifier aa under [0], and a digest algorithm.
  const std::string signerHead = Bytes("020103 8001aa 300306012a");
  const std::string time = Bytes("301c 06092a864886f70d010905 310f 170d") + "250102030405Z";
  const std::string attributes = time + Bytes("300a 06012b 3105 0500 020107");
  const std::string signer =
      DerElement(tag::kSequence, signerHead + Bytes("300306012b 0401bb") + DerElement(tag::Explicit(1), attributes));
  // The certificate set starts with an empty [1] element, so the extended certificate is at index
  // 1.
  const std::string input = SignedDataWith(DerElement(tag::Explicit(0), Bytes("a100") + extended) + Bytes("a102 3000") +
                                           DerElement(tag::kSet, signer));

  const Pkcs7Content message = MessageOf(input);
  const ExtendedCertificate& certificate = *message.signedData->certificates[1].extended;
  CHECK_EQ(ToHex(certificate.attributes[0].value), "31020500");
  CHECK_EQ(ToHex(certificate.signatureAlgorithm.oid), "2c");
  // The BIT STRING's whole content, including the leading count of unused bits, here 00.
  CHECK_EQ(ToHex(certificate.signature), "00ff");
  // The store skips the empty element and takes the plain certificate from inside the extended
  // one.
  CHECK_EQ(SubjectsOf(StoreOf(input).entries[0].certificates), "O=Tests, CN=ec;");

  REQUIRE_EQ(message.signedData->signerInfos.Count(), 1);
  const CmsAttributeList& read = message.signedData->signerInfos[0].unsignedAttributes;
  // The encoded time has a two-digit year, 25, which is widened to 2025.
  CHECK_EQ(FirstValue(read, oid::kSigningTime), "20250102030405");
  // Values keep their tag and length: this is the INTEGER 7, the second value of the second
  // attribute.
  CHECK_EQ(ToHex(read[1].values.BytesAt(1)), "020107");

  // Five fields, but one is the signed attributes, so the signature is missing.
  CmsSignerInfo cut;
  CHECK_EQ(ReadSignerInfo(AsBytes(DerElement(tag::kSequence, signerHead + Bytes("a000 300306012b"))), cut),
           kDerBadElement);
}

TEST_CASE("an enveloped message gives its recipients and its ciphertext") {
  const Pkcs7Content plain = MessageOf(Fixture("enveloped.cms"));
  const Pkcs7Content streamed = MessageOf(Fixture("enveloped-oaep.cms"));
  for (const CmsEnvelopedData* data : {plain.envelopedData.get(), streamed.envelopedData.get()}) {
    REQUIRE(data != nullptr);
    CHECK_EQ(data->contentType.Text(), oid::kData);
    CHECK_EQ(data->contentEncryptionAlgorithm.Text(), oid::kAes128Cbc);
    CHECK_EQ(data->algorithmParameters.Length(), 16);
    // CBC padding adds 1 to 16 bytes, even to a length that is already a multiple of 16: 40 bytes
    // become 48, and so do 32.
    CHECK_EQ(data->encryptedContent.Length(), Fixture("message").size() / 16 * 16 + 16);
    REQUIRE_EQ(data->recipientInfos.Count(), 1);
    // An RSA-encrypted key is as long as the modulus, so 256 bytes mean a 2048-bit key.
    CHECK_EQ(data->recipientInfos[0].encryptedKey.Length(), 256);
  }

  const CmsRecipientInfo& byIssuer = plain.envelopedData->recipientInfos[0];
  CHECK_EQ(byIssuer.issuer.Text(), "CN=middle");
  CHECK_EQ(ToHex(byIssuer.serialNumber), "f3");
  // SHA-1 is the mask hash that OAEP falls back on when none is named.
  CHECK_EQ(byIssuer.oaepMaskHash.oid.Text(), oid::kSha1);

  const CmsRecipientInfo& byKey = streamed.envelopedData->recipientInfos[0];
  CHECK_EQ(byKey.keyIdentifier.Length(), 20);
  CHECK_EQ(byKey.oaepHash.oid.Text(), oid::kSha256);
  // The two hashes differ in this message, so reading one in place of the other would be noticed.
  CHECK_EQ(byKey.oaepMaskHash.oid.Text(), oid::kSha384);
  CHECK_EQ(ToHex(byKey.oaepLabel), "0102");
}

}  // namespace
}  // namespace tamble
