// JSON Web Keys, XML key values and security-key blocks.

#include "cert/keys/pem.h"
#include "cert/store/jwk.h"
#include "cert/store/xml_key_values.h"
#include "fixtures.h"
#include "framework/json/json_parser.h"
#include "framework/xml/xml_status.h"

namespace tamble {
namespace {

// Copies the key out, because the store that owns it is a temporary and ends with the statement.
KeyStore KeyOf(const std::string& text) {
  KeyStore key;
  REQUIRE_OK(key.CopyFrom(*StoreOf(text).CurrentKey()));
  return key;
}

TEST_CASE("the JSON Web Keys of RFC 7517") {
  for (const char* name : {"rfc7517-ec.json", "rfc7517-rsa.json"}) {
    const std::string text = Fixture(name);
    // Cuts the text off at the private part, dropping whatever follows it, and closes the object
    // with a null "d". A null must count as absent, not as an empty private key.
    const KeyStore publicKey = KeyOf(text.substr(0, text.find("\"d\":")) + "\"d\": null}");
    CHECK_FALSE(publicKey.HasPrivateKey());
    CheckKeyPair(KeyOf(text), publicKey);
  }
  KeyStore recomputed = FixtureKey("rfc7517-rsa.json");
  // Empties the three values that can be worked out again from the primes and the private
  // exponent, then checks that CompleteParts restores them.
  for (ByteBufferBase* part : {&recomputed.rsa.dP, &recomputed.rsa.dQ, &recomputed.rsa.qInv}) part->Clear();
  REQUIRE_OK(recomputed.CompleteParts());
  CHECK(recomputed.Equals(FixtureKey("rfc7517-rsa.json")));

  // Adds a second certificate to the chain by replacing the end of the first one's Base64. The
  // line breaks are taken out because a JSON string may not contain them.
  const CertStore store = StoreOf(Replaced(Fixture("rfc7517-x5c.json"), "==\"",
                                           "==\",\n \"" + Replaced(Base64Of(Fixture("ec.der")), "\r\n", "") + '"'));
  CHECK_EQ(store.storeType, StoreType::kJwkData);
  // The key of the JSON object and the key in its first certificate have to be the same.
  CHECK(store.CurrentKey()->Equals(store.CurrentCertificate()->PublicKey()));
  CHECK_EQ(AttributeOf(*store.CurrentKey(), "JWK_2_kid"), "1b94c");
  REQUIRE_EQ(store.entries[0].certificates.Count(), 2);
  CHECK_EQ(store.entries[0].certificates[1].der.Text(), Fixture("ec.der"));
}

TEST_CASE("the JSON Web Keys of RFC 8037") {
  // The object is left open on purpose, so that it can be closed with or without the private part.
  const std::string ed25519 = R"({"kty":"OKP","crv":"Ed25519","x":"11qYAYKxCrfVS_7TyWQHOg7hcvPapiMlrwIaaPcHURo")";
  CheckKeyPair(KeyOf(ed25519 + R"(,"d":"nWGxne_9WmC6hEr0kuwsxERJxWl7MmkZcDusAxyuf2A"})"), KeyOf(ed25519 + "}"));

  const KeyStore x25519 = KeyOf(R"({"kty":"OKP","crv":"X25519","x":"3p7bfXt9wbTTW2HC7OQ1Nz-DQ8hbeGdNrfx-FG-IK08"})");
  CHECK_EQ(x25519.eddsa.curveId, CurveId::kX25519);
  // The hex digits are the same 32 bytes as the Base64url text of "x", so the value is kept in its
  // given byte order.
  CHECK_EQ(ToHex(x25519.eddsa.publicKey), "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");

  const KeyStore x448 = KeyOf(R"({"kty":"OKP","crv":"X448","x":"PreoKbDNIPW8_AtZm2_sz22kYnEHvbDU80W0MCfYuXL8PjT7QjKh)"
                              R"(PKcG3LV67D2uB73BxnvzNgk"})");
  CHECK_EQ(x448.eddsa.curveId, CurveId::kX448);
  CHECK_EQ(x448.eddsa.publicKey.Length(), 56);
}

TEST_CASE("what is no JSON Web Key") {
  // Text that is not JSON has a status of its own, while a missing part, an unknown type or a
  // curve of the wrong family means that the store does not open. AQAB decodes to the bytes 01 00
  // 01, which do for a number but are no certificate, so the last row fails in the DER parser.
  const std::pair<std::string_view, Status> cases[] = {
      {R"({"kty":"RSA","n":"AQAB","e":"AQAB",)", kInvalidJson},
      {R"({"keys":[{"kty":"RSA","n":"AQAB","e":"AQAB"}]})", kStoreNotOpened},
      {R"({"kty":"oct","k":"AQAB"})", kStoreNotOpened},
      {R"({"kty":"RSA","n":"AQAB"})", kStoreNotOpened},
      {R"({"kty":"EC","crv":"P-256","x":"AQAB"})", kStoreNotOpened},
      {R"({"kty":"EC","crv":"Ed25519","x":"AQAB","y":"AQAB"})", kStoreNotOpened},
      {R"({"kty":"OKP","x":"AQAB"})", kStoreNotOpened},
      {R"({"kty":"OKP","crv":"Ed448"})", kStoreNotOpened},
      {R"({"kty":"RSA","n":"AQAB","e":"AQAB","x5c":["AQAB"]})", kDerBadElement},
  };
  for (const auto& row : cases) {
    JwkSet set;
    CHECK_MESSAGE(ReadJwk(set, row.first) == row.second, row.first);
  }

  // The first certificate of the chain must hold the key; another's would be signed for with a stranger's key.
  for (const char* key : {"rfc7517-ec.json", "rfc7517-rsa.json"}) {
    JwkSet set;
    // Starts with a comma and ends with the closing brace, to take the place of the last brace of
    // the key's text. The certificate matches neither key, not even the EC one.
    const std::string chain = ", \"x5c\": [\"" + Replaced(Base64Of(Fixture("ec.der")), "\r\n", "") + "\"]}";
    const std::string text = Fixture(key);
    CHECK_EQ(ReadJwk(set, text.substr(0, text.rfind('}')) + chain), kStoreNotOpened);
  }
}

// The line break after the tag, and those in the Base64 text, make the reader skip white space
// within a value.
std::string XmlPart(const std::string& name, const ByteBufferBase& bytes) {
  return "<" + name + ">\n" + Base64Of(bytes.Text()) + "</" + name + ">";
}

TEST_CASE("XML key values load, certificates first") {
  const RsaKeyParts rsa = FixtureKey("rsa.key").rsa;
  const DsaKeyParts dsa = FixtureKey("dsa.key").dsa;
  // The parts DP and DQ are left out, and InverseQ comes before D, so neither a full set nor a
  // fixed order may be required.
  const std::string rsaValue = "<RSAKeyValue>" + XmlPart("Modulus", rsa.n) + XmlPart("Exponent", rsa.e) +
                               XmlPart("P", rsa.p) + XmlPart("Q", rsa.q) + XmlPart("InverseQ", rsa.qInv) +
                               XmlPart("D", rsa.d) + "</RSAKeyValue>";
  // Uses a namespace prefix, where the RSA value has none; both have to be recognized.
  const std::string dsaValue = "<ds:DSAKeyValue>" + XmlPart("ds:P", dsa.p) + XmlPart("ds:Q", dsa.q) +
                               XmlPart("ds:G", dsa.g) + XmlPart("ds:X", dsa.x) + "</ds:DSAKeyValue>";
  // The values sit at different depths among other elements, so the reader has to search the whole
  // tree. The certificate is last in the text, yet has to become the first entry.
  const CertStore store = StoreOf("<?xml version='1.0'?><a xmlns:ds='http://www.w3.org/2000/09/xmldsig#'><b><c/><c>" +
                                  rsaValue + "</c></b>" + dsaValue + "<X509Data>" +
                                  XmlPart("X509Certificate", BufferOf(Fixture("ec.der"))) + "</X509Data></a>");
  CHECK_EQ(store.storeType, StoreType::kXmlData);
  REQUIRE_EQ(store.entries.Count(), 3);
  CHECK_EQ(store.CurrentCertificate()->der.Text(), Fixture("ec.der"));
  CheckKeyPair(*store.entries[1].Key(), FixtureKey("rsa.pub"));
  CheckKeyPair(*store.entries[2].Key(), FixtureKey("dsa.pub"));
  // The value also loads by itself, as the root element, and gives the same key.
  CHECK(KeyOf(rsaValue).Equals(*store.entries[1].Key()));
}

TEST_CASE("what is no XML key value") {
  // Left unclosed for the first two rows: one ends inside a tag, the other between tags, and each
  // has its own status. Likewise a missing Exponent differs from one that is there but empty. The
  // name RSAKeyValue counts only as an element, not as text.
  const std::string start = "<RSAKeyValue><Modulus>AQAB</Modulus><Exponent>AQAB</Exponent>";
  const std::pair<std::string, Status> cases[] = {
      {start + "<D", kXmlEndsInMarkup},
      {start, kXmlUnclosedElements},
      {"<RSAKeyValue><Modulus>AQAB</Modulus></RSAKeyValue>", kXmlNoSuchChild},
      {"<RSAKeyValue><Modulus>AQAB</Modulus><Exponent/></RSAKeyValue>", kBadKeyFile},
      {"<X509Data/>", kXmlNoSuchChild},
      {"<a>RSAKeyValue</a>", kBadKeyFile},
      {"RSAKeyValue", kBadKeyFile},
  };
  for (const auto& row : cases) {
    X509CertificateList certificates;
    KeyStoreList keys;
    CHECK_MESSAGE(ReadXmlKeyValues(row.first, certificates, keys) == row.second, row.first);
  }
}

/// Each property holds its index, except for the public key.
std::string SecurityKeyBlock(const std::string& publicKeyPem, int count) {
  // Builds the fields as octet strings of their own index, so field 13 holds "13" and a mix-up of
  // positions shows in the value. Field 9 holds the public key instead.
  std::string fields;
  for (int i = 0; i < count; ++i) fields += DerElement(tag::kOctetString, i == 9 ? publicKeyPem : std::to_string(i));
  // The path stands as plain text before the block, and PemEncode adds the block behind it.
  ByteBuffer text = BufferOf("C:\\token.dll\r\n");
  REQUIRE_OK(PemEncode(text, "SECURITY KEY", AsBytes(DerElement(tag::kSequence, fields))));
  return std::string(text.Text());
}

// With a certificate there are 15 fields, and index 14 is its subject; with a bare public key
// there are 14, and the subject is empty. The 13 fields of the last check are too few, and the
// good certificate behind that block does not rescue the load.
TEST_CASE("a security-key block gives its public key and its properties") {
  for (const bool withCertificate : {true, false}) {
    const CertStore store =
        StoreOf(SecurityKeyBlock(Fixture(withCertificate ? "ec.crt" : "ec.pub"), withCertificate ? 15 : 14));
    const KeyStore& key = *store.CurrentKey();
    CHECK_EQ(store.storeType, StoreType::kSecurityKey);
    CHECK_EQ(store.CurrentCertificate() != nullptr, withCertificate);
    CHECK(key.Equals(FixtureKey("ec.pub")));
    CHECK_EQ(AttributeOf(key, "PKCS11_DLL_PATH"), "C:\\token.dll");
    CHECK_EQ(AttributeOf(key, "PKCS11_PUBLIC_KEY_HANDLE"), "13");
    CHECK_EQ(AttributeOf(key, "PKCS11_CERT_SUBJECT"), withCertificate ? "14" : "");
  }
  // Unlike other blocks, a bad one ends the load.
  CHECK_EQ(CertStore().Load(AsBytes(SecurityKeyBlock(Fixture("ec.pub"), 13) + Fixture("ec.crt"))), kInvalidStore);
}

}  // namespace
}  // namespace tamble
