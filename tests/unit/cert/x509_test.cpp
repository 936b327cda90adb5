/*
 * Certificate encodings are built or altered piece by piece here and given to the parser, the
 * verifier and the creator, each with the exact status or text that must come back. Several tests
 * split a fixture with Asn1Node and use local lambdas to join its fields again with one of them
 * changed, added or left out. An acceptable input is tried beside the refused ones, so that a
 * refusal can be put down to the change. A signed part or an extension that ends before a required
 * field gives kDerBadElement, while the other malformed encodings give kDerBadContent.
 */
#include "cert/der/asn1_node.h"
#include "cert/der/asn1_time.h"
#include "cert/x509/certificate_creation.h"
#include "crypto/crypto_status.h"
#include "fixtures.h"

namespace tamble {
namespace {

TEST_CASE("certificate times") {
  // A certificate's validity takes only the forms of RFC 5280, 4.1.2.5; CRLs, OCSP and CMS are read more freely.
  const struct {
    uint8_t tag;
    // Written unchanged behind the tag, so a row can pair a tag with content of another form, as
    // "20230101000000Z" under the UTCTime tag does.
    std::string_view content;
    // The time in UTC as year, month, day, hour, minute and second. Empty marks a row that even
    // the freer reader refuses.
    std::string_view text;
    // Whether the strict reader takes the row too. Such a row must also survive being written
    // back.
    bool isValidity;
  } cases[] = {
      {tag::kUtcTime, "491231235959Z", "20491231235959", true},
      {tag::kUtcTime, "500101000000Z", "19500101000000", true},
      {tag::kGeneralizedTime, "20500101000000Z", "20500101000000", true},
      {tag::kGeneralizedTime, "20230101120005.1234Z", "20230101120005", false},
      {tag::kGeneralizedTime, "20230101120005.5Z", "20230101120005", false},
      {tag::kUtcTime, "2301010030+0100", "20221231233000", false},
      {tag::kUtcTime, "230101003000+0000", "20230101003000", false},
      {tag::kGeneralizedTime, "2023010112-0130", "20230101133000", false},
      {tag::kUtcTime, "2301010000Z", "20230101000000", false},
      {tag::kUtcTime, "230101000000", "20230101000000", false},
      {tag::kGeneralizedTime, "202301011200Z", "20230101120000", false},
      {tag::kUtcTime, "20230101000000Z", "", false},
      {tag::kUtcTime, "2301011200+01", "", false},
      {tag::kUtcTime, "230101", "", false},
      {tag::kUtcTime, "zz0101000000Z", "", false},
      {tag::kIa5String, "230101000000Z", "", false},
      {tag::kUtcTime, "231301000000Z", "", false},
      {tag::kUtcTime, "230229000000Z", "", false},
      {tag::kUtcTime, "240229235959Z", "20240229235959", true},
      {tag::kUtcTime, "230101240000Z", "", false},
      {tag::kUtcTime, "230101000060Z", "", false},
  };
  // An offset is subtracted to reach UTC: 00:30 at +0100 becomes 23:30 of the day before, so
  // "2301010030+0100" gives 20221231233000, and 12:00 at -0130 gives 13:30. Two-digit years turn
  // at 50: "49" is 2049 and "50" is 1950. Fractions of a second are dropped, not rounded, as .5
  // shows.
  for (const auto& row : cases) {
    CAPTURE(row.content);
    DerWriter time;
    REQUIRE_OK(DerAppendElement(time, AsBytes(row.content), row.tag));
    const BerElement element(time.output, AsBytes(row.content));
    ByteBuffer text;
    // The wrong tag, a short form and an impossible date such as 29 February 2023 share one
    // status.
    CHECK_EQ(DecodeAsn1Time(element, text), row.text.empty() ? kDerBadContent : kOk);
    // For a refused row this also checks that no partly converted text is left behind.
    CHECK_EQ(text.Text(), row.text);
    ByteBuffer validity;
    CHECK_EQ(DecodeValidityTime(element, validity), row.isValidity ? kOk : kDerBadContent);
    CHECK_EQ(validity.Text(), row.isValidity ? row.text : "");

    if (!row.isValidity) continue;
    DerWriter written;
    // The writer is given no tag and has to choose it from the year: 2049 still goes into a
    // UTCTime, 2050 needs a GeneralizedTime. The comparison takes in tag and length. The other
    // rows are skipped because their offsets, fractions or missing seconds cannot be recovered
    // from the text.
    CHECK_OK(EncodeAsn1Time(row.text, written));
    CHECK_EQ(ToHex(written.output), ToHex(time.output));
  }
}

TEST_CASE("the fields and extensions of a certificate as text") {
  X509Certificate certificate;
  REQUIRE_OK(certificate.CopyFrom(FixtureCertificate("server.der")));
  // The number is the one in the encoding, where 2 stands for version 3.
  CHECK_EQ(certificate.tbs.version, 2);
  // The organisation is quoted because it contains the comma that also separates the attributes.
  CHECK_EQ(certificate.tbs.subject.Text(), R"(C=US, O="Acme, Inc.", CN=server)");
  CHECK_EQ(certificate.tbs.serialHex.Text(), "f3");

  // Takes a pointer to a member function, so that one helper serves every accessor that fills a
  // buffer. The text is copied into a string because the buffer ends with the call.
  const auto text = [&](auto accessor) {
    ByteBuffer out;
    REQUIRE_OK((certificate.*accessor)(out));
    return std::string(out.Text());
  };
  // Unlike serialHex, this keeps the leading zero octet of the INTEGER. DER needs it because f3
  // has its top bit set and would otherwise be read as a negative number.
  CHECK_EQ(text(&X509Certificate::SerialNumberHex), "00f3");
  CHECK_EQ(text(&X509Certificate::ExtendedKeyUsageText), "1.3.6.1.5.5.7.3.1, 1.3.6.1.5.5.7.3.2");
  CHECK_EQ(text(&X509Certificate::CrlDistributionPointsText), "http://a/1.crl, http://b/2.crl");
  CHECK_EQ(text(&X509Certificate::OcspResponderUrl), "https://ocsp/");
  CHECK_EQ(text(&X509Certificate::CaIssuersUrl), "http://ca/");
  CHECK(certificate.MatchesHost("d"));
  // The subject is CN=server, yet that name is no host of this certificate: the common name does
  // not count here.
  CHECK_FALSE(certificate.MatchesHost("server"));
}

TEST_CASE("a signature verifies under every algorithm, and no longer once a bit changes") {
  for (const std::string name :
       {"rsa", "dsa", "ec", "ed25519", "ed448", "pss", "pss-mgf1-sha1", "pss-mgf1-sha512", "dsa-sha1", "ec-sha224"}) {
    CAPTURE(name);
    // Each of these fixtures is signed with its own key, which is why its public key can verify
    // it.
    X509Certificate certificate = FixtureCertificate(name + ".der");
    CHECK_OK(VerifySignatureOf(certificate, certificate.PublicKey()));
    // An empty key store must fail as well. Which status it gives is left open.
    CHECK(VerifySignatureOf(certificate, KeyStore()).Failed());
    // Flips the lowest bit of the last signed byte. The parsed fields keep their old values, so
    // the failure shows that verification works on the bytes in tbsDer.
    certificate.tbsDer.MutableView().back() ^= 1;
    CHECK_EQ(VerifySignatureOf(certificate, certificate.PublicKey()), kFailed);
  }
}

TEST_CASE("PSS parameters that we cannot follow are unsupported, and those that no signer can meet are bad") {
  struct Case {
    const char* maskOid;  // Null keeps the certificate's.
    const char* maskHashOid;
    // The value 1 is the one that RFC 4055 defines. Others are reported as unsupported, not as a
    // bad signature.
    int32_t trailerField;
    int32_t saltLength;
    Status expected;
  };
  // The salt is as long as the hash, which is what a negative length means inside the library.
  const Case cases[] = {
      {nullptr, nullptr, 1, 32, kOk},
      {"1.2.3.4", nullptr, 1, 32, kUnknownAlgorithm},
      {nullptr, "1.2.3.4", 1, 32, kUnknownAlgorithm},
      {nullptr, nullptr, 2, 32, kUnknownAlgorithm},
      {nullptr, nullptr, 0, 32, kUnknownAlgorithm},
      {nullptr, nullptr, 1, -1, kFailed},
      {nullptr, nullptr, 1, INT32_MIN, kFailed},
  };
  for (const Case& row : cases) {
    CAPTURE(row.trailerField);
    CAPTURE(row.saltLength);
    X509Certificate certificate = FixtureCertificate("pss-salt-32.der");
    // Changes the parsed parameters and leaves the signed bytes alone, so a different result can
    // come from nothing but the parameters. The certificate is made afresh for each row, which
    // keeps one row's changes out of the next.
    PssParameters& pss = *certificate.signatureAlgorithm.pss;
    if (row.maskOid) REQUIRE_OK(pss.maskGenerationOid.AssignString(row.maskOid));
    if (row.maskHashOid) REQUIRE_OK(pss.maskGenerationHashOid.AssignString(row.maskHashOid));
    pss.trailerField = row.trailerField;
    // With a salt as long as the hash, -1 would verify if it were passed on as it is. The row with
    // -1 therefore fails unless negative lengths are turned away first.
    pss.saltLength = row.saltLength;
    CHECK_EQ(VerifySignatureOf(certificate, certificate.PublicKey()), row.expected);
  }
}

TEST_CASE("a certificate is in DER, outside the signed part too, so that its bytes are its only encoding") {
  const X509Certificate certificate = FixtureCertificate("server.der");
  Asn1Node fields;
  // The three children are the signed part, the signature algorithm and the signature.
  REQUIRE_OK(fields.Parse(certificate.der));
  const std::string tbs(AsText(fields.Child(0).Bytes()));
  const std::string algorithm(AsText(fields.Child(1).Bytes()));
  // The first content octet of a BIT STRING counts its unused bits. It is cut off here so that it
  // can be put back as 0 or as 1.
  const std::string signature(AsText(fields.Child(2).Content().subspan(1)));
  const auto decode = [](const std::string& der) {
    X509Certificate decoded;
    return ParseX509Certificate(AsBytes(der), decoded);
  };
  // Writes the length octets exactly as given, which allows forms that DER forbids and a normal
  // writer would not produce.
  const auto withLength = [](uint8_t tag, const std::string& lengthHex, const std::string& content) {
    return std::string(1, static_cast<char>(tag)) + std::string(AsText(FromHex(lengthHex))) + content;
  };
  const std::string bits = DerElement(tag::kBitString, std::string(1, '\0') + signature);
  // The certificate put together again without a change must parse. Without this check the
  // refusals below could stem from the rebuilding itself.
  REQUIRE_OK(decode(DerElement(tag::kSequence, tbs + algorithm + bits)));

  const std::string content = tbs + algorithm + bits;
  // Room for "8400", six hex digits and the terminating zero. The octet 84 announces four length
  // octets, so a content of 1000 bytes becomes 84000003e8 where DER demands the short 8203e8.
  // Content of 16 MiB or more would not fit into the six digits.
  char length[11];
  std::snprintf(length, sizeof length, "8400%06zx", content.size());
  const std::string longLength = withLength(tag::kSequence, length, content);
  // Length octet 80 leaves the length open, and two zero octets close the element. BER allows
  // this, DER does not.
  const std::string indefinite = withLength(tag::kSequence, "80", content + std::string(2, '\0'));
  const std::string unusedBits = DerElement(tag::kBitString, std::string(1, '\1') + signature);
  for (const std::string& rewritten :
       {longLength, indefinite, DerElement(tag::kSequence, tbs + algorithm + unusedBits)}) {
    // The signed part is the same in all three, so checking the signature alone would not tell
    // them from the original.
    CHECK_EQ(decode(rewritten), kDerBadContent);
  }
}

TEST_CASE("the signed part of a certificate: missing fields, unique identifiers and no version") {
  const X509Certificate certificate = FixtureCertificate("server.der");
  Asn1Node fields;
  REQUIRE_OK(fields.Parse(certificate.tbsDer));
  // Joins the fields from `first` up to but not including `end` into a new signed part. Field 0 is
  // the version, 1 the serial number, 2 the algorithm, 3 the issuer, 4 the validity, 5 the
  // subject, 6 the public key and 7 the extensions. `after` is hex that follows the last field.
  const auto parse = [&](size_t first, size_t end, std::string_view beforeExtensions, TbsCertificate& tbs,
                         std::string_view after = "") {
    DerWriter writer;
    for (size_t i = first; i < end; ++i) {
      // Reached only when `end` is 8. With a smaller `end` the bytes meant to go before the
      // extensions are not written.
      if (i == 7) REQUIRE_OK(writer.output.Append(FromHex(beforeExtensions)));
      REQUIRE_OK(writer.output.Append(fields.Child(i).Bytes()));
    }
    REQUIRE_OK(writer.output.Append(FromHex(after)));
    REQUIRE_OK(DerWrapInTag(writer, tag::kSequence));
    return ParseTbsCertificate(writer.output, tbs);
  };

  TbsCertificate tbs;
  // Version to public key are seven fields, and stopping before any of them leaves a required one
  // out.
  for (size_t count = 0; count < 7; ++count) CHECK_EQ(parse(0, count, "", tbs), kDerBadElement);
  // The tags 81 and 82 are the issuer's and the subject's unique identifier, each a BIT STRING
  // whose first octet, 00, says that no bits are unused.
  CHECK_OK(parse(0, 8, "810200aa 820200bb", tbs));
  CHECK_EQ(tbs.extensions.Count(), certificate.tbs.extensions.Count());
  CHECK_OK(parse(1, 7, "", tbs));
  CHECK_EQ(tbs.version, 1);
  // The same object held extensions after the parse before, so an empty list also shows that
  // parsing starts afresh.
  CHECK(tbs.extensions.IsEmpty());

  // Nothing unknown, repeated or out of order, and no version beyond 3.
  for (const char* unknown : {"820200bb 810200aa", "810200aa 810200aa", "a1020300", "8400", "0500"}) {
    CAPTURE(std::string(unknown));
    // In turn: the identifiers swapped, the first one twice, the first one in constructed form, a
    // tag that has no meaning here, and a NULL.
    CHECK_EQ(parse(0, 8, unknown, tbs), kDerBadContent);
  }
  CHECK_EQ(parse(0, 8, "", tbs, "a4020500"), kDerBadContent);
  CHECK_EQ(parse(0, 7, "", tbs, "a3023000 a3023000"), kDerBadContent);
  CHECK_EQ(parse(1, 7, "", tbs, "a303020103"), kDerBadContent);

  // Each extension once, with its value in an OCTET STRING and nothing after it.
  Asn1Node list;
  // Field 7 is an explicit tag around the list. Its content is the SEQUENCE, whose children are
  // the single extensions.
  REQUIRE_OK(list.Parse(fields.Child(7).Content()));
  const std::string entries(AsText(list.Content()));
  // Returns hex because `parse` takes its trailing bytes in that form.
  const auto extensions = [](const std::string& content) {
    return ToHex(AsBytes(DerElement(tag::Explicit(3), DerElement(tag::kSequence, content))));
  };
  // An extension with the identifier 1.2, which is followed by whatever fields the caller gives in
  // hex.
  const auto entry = [](const std::string& fieldsHex) {
    return DerElement(tag::kSequence, "\x06\x01\x2a" + std::string(AsText(FromHex(fieldsHex))));
  };
  // An unknown extension may even have an empty value, as long as it is not critical.
  CHECK_OK(parse(0, 7, "", tbs, extensions(entries + entry("0400"))));
  CHECK_FALSE(tbs.hasUnknownCriticalExtension);

  // An extension that no verifier here follows marks the certificate when, and only when, it is critical.
  const std::string criticalUnknown = entry("0101ff 0400");
  CHECK_OK(parse(0, 7, "", tbs, extensions(entries + criticalUnknown)));
  CHECK(tbs.hasUnknownCriticalExtension);
  // The flag is a member of its own beside the list, so a copy has to carry it over.
  TbsCertificate copy;
  REQUIRE_OK(copy.CopyFrom(tbs));
  CHECK(copy.hasUnknownCriticalExtension);
  // DER omits a field that has its default value, but an explicit FALSE is accepted and counts as
  // not critical. The parse before had set the flag, so it must be reset too.
  CHECK_OK(parse(0, 7, "", tbs, extensions(entries + entry("010100 0400"))));
  CHECK_FALSE(tbs.hasUnknownCriticalExtension);
  bool anyCritical = false;
  for (const X509Extension& known : certificate.tbs.extensions) anyCritical |= known.critical;
  // Makes sure that the fixture has a critical extension at all. Otherwise the next check would
  // prove nothing.
  CHECK(anyCritical);
  CHECK_FALSE(certificate.HasUnknownCriticalExtension());
  // Repeats one of the fixture's own extensions, byte for byte.
  CHECK_EQ(parse(0, 7, "", tbs, extensions(entries + std::string(AsText(list.Child(2).Bytes())))), kDerBadContent);
  // The two differ in being critical, but the identifier alone makes them a repetition.
  CHECK_EQ(parse(0, 7, "", tbs, extensions(entry("0400") + entry("0101ff 0400"))), kDerBadContent);
  CHECK_EQ(parse(0, 7, "", tbs, extensions(entry("0c0178"))), kDerBadContent);
  CHECK_EQ(parse(0, 7, "", tbs, extensions(entry("0400 0500"))), kDerBadContent);
  CHECK_EQ(parse(0, 7, "", tbs, extensions(DerElement(tag::kSet, AsText(FromHex("06012a 0400"))))), kDerBadContent);

  // The value of an extension that is followed here is one element, which no reader can take another way.
  const auto followed = [](const char* oid, const char* valueHex) {
    const std::string value(AsText(FromHex(valueHex)));
    return DerElement(tag::kSequence, std::string(AsText(FromHex(oid))) + DerElement(tag::kOctetString, value));
  };
  // Values for the basic constraints, 2.5.29.19. The empty SEQUENCE is good because the CA field
  // defaults to FALSE.
  const std::pair<const char*, Status> values[] = {
      {"30030101ff", kOk},
      {"3000", kOk},
      {"30030101ff 3000", kDerBadContent},
      {"", kDerBadContent},
  };
  for (const auto& row : values) {
    CAPTURE(std::string(row.first));
    CHECK_EQ(parse(0, 7, "", tbs, extensions(followed("0603551d13", row.first))), row.second);
  }
  CHECK_OK(parse(0, 7, "", tbs, extensions(followed("0603551d0f", "03020204"))));
  CHECK_EQ(parse(0, 7, "", tbs, extensions(followed("0603551d0f", "03020204 03020000"))), kDerBadContent);

  X509Extension extension;
  CHECK_OK(ReadExtension(FromHex("3009 06012a 010100 0401aa"), extension));
  CHECK_FALSE(extension.critical);
  // The value keeps the header of its OCTET STRING, so 04 01 comes before the single byte aa.
  CHECK_EQ(ToHex(extension.value), "0401aa");
  CHECK_EQ(ReadExtension(FromHex("3006 06012a 0101ff"), extension), kDerBadElement);
}

TEST_CASE("a certificate with a malformed name or unreadable alternative names is refused") {
  const X509Certificate certificate = FixtureCertificate("server.der");
  Asn1Node fields;
  REQUIRE_OK(fields.Parse(certificate.tbsDer));
  // The signed part with field `index` replaced; from field `first` on, so that 1 leaves the version out.
  const auto parse = [&](size_t index, const std::string& replacement, size_t first = 0) {
    DerWriter writer;
    for (size_t i = first; i < fields.ChildCount(); ++i) {
      // An index that no field has, such as SIZE_MAX, leaves all fields as they are.
      REQUIRE_OK(writer.output.Append(i == index ? AsBytes(replacement) : fields.Child(i).Bytes()));
    }
    REQUIRE_OK(DerWrapInTag(writer, tag::kSequence));
    TbsCertificate tbs;
    return ParseTbsCertificate(writer.output, tbs);
  };
  const auto hex = [](const char* digits) { return std::string(AsText(FromHex(digits))); };

  // The first row is CN=a. The last four are in BER but not in DER: an open length, a length of 12
  // in two octets, a string in an open length, and a length of 1 in two octets.
  const std::pair<const char*, Status> names[] = {
      {"300c 310a 3008 0603550403 130161", kOk},
      {"3000", kOk},
      {"310c 310a 3008 0603550403 130161", kDerBadContent},       // a SET
      {"3002 3100", kDerBadContent},                              // an empty relative name
      {"300c 300a 3008 0603550403 130161", kDerBadContent},       // a relative name that is a SEQUENCE
      {"3007 3105 3003 130161", kDerBadContent},                  // an attribute without its type
      {"300e 310c 300a 0603550403 130161 0500", kDerBadContent},  // an attribute with more after its value
      {"300c 310a 3108 0603550403 130161", kDerBadContent},       // an attribute that is a SET
      {"300e 310a 3008 0603550403 130161 0500", kDerBadContent},  // more after the relative names
      {"3080 310a 3008 0603550403 130161 0000", kDerBadContent},
      {"30810c 310a 3008 0603550403 130161", kDerBadContent},
      {"300e 310c 300a 0603550403 1380 61 0000", kDerBadContent},
      {"300d 310b 3009 0603550403 13810161", kDerBadContent},
  };
  for (const auto& row : names) {
    CAPTURE(std::string(row.first));
    // Fields 3 and 5 are the issuer and the subject, which follow the same rules, down to an empty
    // name being accepted.
    CHECK_EQ(parse(3, hex(row.first)), row.second);
    CHECK_EQ(parse(5, hex(row.first)), row.second);
  }

  // The alternative names, in place of those of the certificate.
  Asn1Node list;
  REQUIRE_OK(list.Parse(fields.Child(7).Content()));
  const auto withAltNames = [&](const char* generalNames) {
    std::string entries;
    for (const BerElement& entry : list) {
      const bool isAltName = Contains(AsText(entry.Content()), AsText(FromHex("0603551d11")));
      entries += isAltName
                     ? DerElement(tag::kSequence, hex("0603551d11") + DerElement(tag::kOctetString, hex(generalNames)))
                     : std::string(AsText(entry.Bytes()));
    }
    return DerElement(tag::Explicit(3), DerElement(tag::kSequence, entries));
  };
  // The good rows hold an IPv4 address, an IPv6 address, a directory name, and an otherName next
  // to the DNS name "d". An address has 4 or 16 bytes; the 8 bytes of address and mask belong to
  // name constraints.
  const std::pair<const char*, Status> altNames[] = {
      {"3006 8704 0a000001", kOk},
      {"3012 8710 00000000000000000000000000000001", kOk},
      {"3010 a40e 300c 310a 3008 0603550403 130161", kOk},
      {"300c a007 06012a a0020500 820164", kOk},
      {"3003 820164 0500", kDerBadContent},            // more after the names
      {"300a 8708 0a000001ffffff00", kDerBadContent},  // an address with a mask
      {"3005 8703 0a0000", kDerBadContent},            // a short address
      {"3000", kDerBadContent},                        // no name
      {"3103 820164", kDerBadContent},                 // a SET
      {"3003 890164", kDerBadContent},                 // no form of GeneralName
      {"3003 a20164", kDerBadContent},                 // a dNSName that holds elements
      {"3004 a402 3100", kDerBadContent},              // a directoryName that is no Name
      {"3008 a406 3000 3000", kDerBadContent},         // a directoryName with more after its Name
      {"", kDerBadContent},
  };
  for (const auto& row : altNames) {
    CAPTURE(std::string(row.first));
    CHECK_EQ(parse(7, withAltNames(row.first)), row.second);
  }

  // The signature algorithm: a SEQUENCE of its identifier and at most one parameter.
  CHECK_OK(parse(2, hex("300d 06092a864886f70d01010b 0500")));
  CHECK_EQ(parse(2, hex("310d 06092a864886f70d01010b 0500")), kDerBadContent);
  CHECK_EQ(parse(2, hex("300f 06092a864886f70d01010b 0500 0500")), kDerBadContent);

  // Extensions only in version 3 (RFC 5280, 4.1.2.9).
  CHECK_EQ(parse(SIZE_MAX, "", 1), kDerBadContent);
  // The encoded numbers 0 and 1 stand for versions 1 and 2.
  for (const char* version : {"a003 020100", "a003 020101"}) CHECK_EQ(parse(0, hex(version)), kDerBadContent);
}

TEST_CASE("a created certificate carries what was asked for") {
  const KeyStore issuerKey = FixtureKey("ec.key");
  const KeyStore subjectKey = FixtureKey("rsa.pub");
  const X509Certificate model = FixtureCertificate("server.der");
  // The request points to the key and the extensions, so both have to outlive it. The issuer's key
  // is null at first.
  CertificateRequest request{&subjectKey, "CN=leaf", "080", -1, 20000, "CN=issuer", nullptr, &model.tbs.extensions};
  X509Certificate certificate;
  CHECK_EQ(CreateCertificate(request, certificate), kCertificateNotFound);

  request.issuerKey = &issuerKey;
  REQUIRE_OK(CreateCertificate(request, certificate));
  CHECK_OK(VerifySignatureOf(certificate, issuerKey));
  // ECDSA with SHA-384: the algorithm follows the issuer's EC key, not the RSA key that is being
  // certified.
  CHECK_EQ(certificate.signatureAlgorithm.oid.Text(), "1.2.840.10045.4.3.3");
  // The serial "080" has an odd number of hex digits and is read as the number 0x80. Its top bit
  // is set, so the INTEGER gets a zero octet in front and is two bytes long.
  CHECK_EQ(ToHex(certificate.tbs.serialDer), "02020080");
  CHECK_EQ(certificate.tbs.issuer.Text(), "CN=issuer");
  // Compares as text, which orders times correctly because the year comes first. Such a date is
  // past 2049, the last year that a UTCTime can hold.
  CHECK_GT(certificate.tbs.notAfter.Text(), "2070");
  CHECK(certificate.PublicKey().Equals(subjectKey));
  // The address can come from nothing but the model's extensions, as the request itself names just
  // CN=leaf.
  CHECK(certificate.MatchesHost("10.0.0.1"));
}

}  // namespace
}  // namespace tamble
