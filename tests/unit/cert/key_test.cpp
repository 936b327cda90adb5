#include <span>

#include "cert/der/asn1_node.h"
#include "cert/keys/key_writers.h"
#include "cert/keys/pem.h"
#include "cert/keys/pem_body.h"
#include "cert/keys/pkcs8.h"
#include "cert/ssh/ppk.h"
#include "cert/ssh/ssh_keys.h"
#include "cert/store/pfx_content.h"
#include "cert/store/pfx_encryption.h"
#include "cert/store/store_readers.h"
#include "crypto/kdf/kdf_costs.h"
#include "fixtures.h"
#include "pk/ec/ec_curve.h"
#include "pk/ec/ec_status.h"
#include "pk/pk_status.h"

namespace tamble {
namespace {

const ByteView kMessage = AsBytes("message");

/// The DER with `element` put in as child `path.back()` of the element that the rest of `path` leads to.
std::string Inserted(ByteView der, std::span<const size_t> path, std::string_view element) {
  Asn1Node node;
  REQUIRE_OK(node.Parse(der));
  std::string content;
  size_t index = 0;
  for (const BerElement& child : node) {
    if (path.size() == 1 && index == path[0]) content += element;
    content += path.size() > 1 && index == path[0] ? Inserted(child.Bytes(), path.subspan(1), element)
                                                   : std::string(AsText(child.Bytes()));
    ++index;
  }
  if (path.size() == 1 && index == path[0]) content += element;
  return DerElement(node.Tag(), content);
}

TEST_CASE("a key is the same in every container") {
  for (const std::string& type : kKeyTypes) {
    CAPTURE(type);
    KeyStore key;
    REQUIRE_OK(ReadPrivateKeyInfo(key, AsBytes(Fixture(type + ".key.der"))));
    REQUIRE(key.HasPrivateKey());
    ByteBuffer publicKey;
    CHECK_OK(EncodeSubjectPublicKeyInfo(key, publicKey));
    CHECK_EQ(ToHex(publicKey), ToHex(AsBytes(Fixture(type + ".pub.der"))));

    std::vector<std::string> containers = {"key",           "pbes2-aes256.pem", "pbes2-des3.pem", "pbes1-des.pem",
                                           "pbes1-rc2.pem", "modern.pfx",       "legacy.pfx"};
    if (key.type != KeyType::kEdDsa) {
      for (const std::string cipher : {"", "-des3", "-aes128", "-aes256", "-des-cbc", "-des-ede3-cfb"}) {
        containers.push_back("traditional" + cipher + ".pem");
      }
    }
    if (type == "rsa") containers.insert(containers.end(), {"plain.pfx", "rc4.pfx", "2des.pfx"});
    if (type == "ec") containers.insert(containers.end(), {"explicit.pem", "scalar.pem", "compressed.pem"});

    for (const std::string& container : containers) {
      CAPTURE(container);
      KeyStore loaded = FixtureKey(type + "." + container);
      CHECK_OK(loaded.CompleteParts());
      CHECK(loaded.Equals(key));
    }
  }
}

TEST_CASE("a private key signs, and its public half only verifies") {
  const Status kCannotSign[] = {kNoKey, kRsaNoPrivateKey, kDsaNoPrivateKey, kEcNoPrivateKey, kEcNoPrivateKey};
  for (const std::string& type : kKeyTypes) {
    CAPTURE(type);
    const KeyStore key = FixtureKey(type + ".key");
    const KeyStore publicKey = FixtureKey(type + ".pub");
    CHECK_FALSE(key.Equals(publicKey));

    ByteBuffer signature;
    REQUIRE_OK(SignWithKeyStore(kMessage, "SHA256", key, signature));
    CHECK_OK(publicKey.VerifyMessage(signature, kMessage, {"SHA256"}));
    CHECK_EQ(publicKey.VerifyMessage(signature, kMessage.first(3), {"SHA256"}), kFailed);
    CHECK(publicKey.VerifyMessage({}, kMessage, {"SHA256"}).Failed());
    CHECK_EQ(publicKey.SignMessage(kMessage, {"SHA256"}, signature), kCannotSign[static_cast<int>(key.type)]);
  }
  ByteBuffer signature;
  CHECK_EQ(SignWithKeyStore(kMessage, "SHA256", KeyStore(), signature), kNoKey);
  CHECK_EQ(FixtureKey("ed25519.key").SignHash(kMessage, {}, signature), kUnsupportedCurve);
  CHECK_FALSE(KeyStore().Equals(KeyStore()));
}

/// The DER with the element that `path` leads to replaced.
std::string ReplacedAt(ByteView der, std::span<const size_t> path, std::string_view element) {
  if (path.empty()) return std::string(element);
  Asn1Node node;
  REQUIRE_OK(node.Parse(der));
  std::string content;
  size_t index = 0;
  for (const BerElement& child : node) {
    content +=
        index++ == path[0] ? ReplacedAt(child.Bytes(), path.subspan(1), element) : std::string(AsText(child.Bytes()));
  }
  return DerElement(node.Tag(), content);
}

TEST_CASE("iteration counts that a file asks for have a ceiling") {
  // EncryptedPrivateKeyInfo, its algorithm, and the parameters; for PBES2 then the key derivation and its parameters.
  constexpr size_t kPbes2Count[] = {0, 1, 0, 1, 1};
  constexpr size_t kPbes1Count[] = {0, 1, 1};
  const std::pair<const char*, std::span<const size_t>> files[] = {{"ec.pbes2-aes256.pem", kPbes2Count},
                                                                   {"ec.pbes1-des.pem", kPbes1Count}};
  for (const auto& file : files) {
    const auto& [name, path] = file;
    for (const int64_t count : {kMostPasswordIterations + 1, int64_t{INT32_MAX}}) {
      INFO(file.first);
      ByteBuffer der;
      REQUIRE_OK(PemDecodeBlock(Fixture(name), "ENCRYPTED PRIVATE KEY", der));
      DerWriter integer;
      REQUIRE_OK(DerAppendInteger(integer, static_cast<int32_t>(count)));
      const std::string costly = ReplacedAt(der, path, integer.output.Text());
      KeyStore key;
      CHECK_EQ(ReadPrivateKeyInfo(key, AsBytes(costly), {.encrypted = true, .password = kFixturePassword}),
               kKdfCostTooHigh);

      ByteBuffer pem;
      ByteBuffer why;
      REQUIRE_OK(PemEncode(pem, "ENCRYPTED PRIVATE KEY", AsBytes(costly)));
      CHECK_EQ(CertStore().Load(pem, {.password = kFixturePassword, .errorText = &why}), kBadKeyFormat);
      CHECK_EQ(why.Text(), kKdfCostTooHighText);
    }
  }

  // PKCS #12's own derivation; its PBES2 is the one above.
  PbeParameters pbe{.salt = AsBytes("salt"), .iterations = static_cast<int32_t>(kMostPasswordIterations + 1)};
  REQUIRE_OK(pbe.oid.AssignString("1.2.840.113549.1.12.1.3"));
  ByteBuffer plain;
  CHECK_EQ(DecryptPkcs12Content(pbe, kFixturePassword, std::vector<uint8_t>(16), plain), kKdfCostTooHigh);
}

TEST_CASE("PBKDF2 parameters may give the key length") {
  // openssl writes it only for ciphers whose key length varies, and those are not read here.
  struct Case {
    std::string container;
    int32_t length;
    std::string_view where;
  };
  const Case cases[] = {
      {"pbes2-aes256", 32, "before the pseudorandom function"},
      {"pbes2-des3", 24, "as the last parameter"},
      // The cipher fixes the length, and the field is only there for convenience (RFC 8018, A.2).
      {"pbes2-aes256", 16, "a length unlike the cipher's"},
  };
  // EncryptedPrivateKeyInfo, its algorithm, the PBES2 parameters, the key derivation, and there after the salt and
  // the iteration count.
  constexpr size_t kKeyLengthPath[] = {0, 1, 0, 1, 2};
  const KeyStore expected = FixtureKey("ec.key");
  for (const Case& test : cases) {
    CAPTURE(test.where);
    ByteBuffer der;
    REQUIRE_OK(PemDecodeBlock(Fixture("ec." + test.container + ".pem"), "ENCRYPTED PRIVATE KEY", der));
    DerWriter integer;
    REQUIRE_OK(DerAppendInteger(integer, test.length));
    const std::string withLength = Inserted(der, kKeyLengthPath, integer.output.Text());
    REQUIRE_EQ(withLength.size(), der.Length() + integer.output.Length());

    KeyStore key;
    CHECK_OK(ReadPrivateKeyInfo(key, AsBytes(withLength), {.encrypted = true, .password = kFixturePassword}));
    CHECK(key.Equals(expected));
  }
}

TEST_CASE("explicit EC parameters are a named curve only when they describe all of it") {
  const EcCurve& p256 = *FindBuiltinCurve(0);
  const auto text = [](ByteView bytes) { return std::string(AsText(bytes)); };
  const auto integer = [&](ByteView number) { return DerElement(0x02, std::string(1, '\0') + text(number)); };
  const std::string base = "\4" + text(p256.Gx) + text(p256.Gy);
  const std::string one = DerElement(0x02, "\1");
  const std::string ecPublicKey = DerElement(0x06, text(FromHex("2a8648ce3d0201")));
  const std::string point = DerElement(0x03, std::string(1, '\0') + base);
  struct Case {
    std::string fieldType;
    std::string base;
    std::string cofactor;
    Status expected;
  };
  const Case cases[] = {
      {"2a8648ce3d0101", base, one, kOk},
      {"2a8648ce3d0101", base, "", kDerBadContent},
      {"2a8648ce3d0101", base, DerElement(0x02, "\xff"), kDerBadContent},
      {"2a8648ce3d0101", base, DerElement(0x02, "\2"), kDerBadContent},
      // A field of characteristic two, or of no known type, is not the prime field of the same number.
      {"2a8648ce3d0102", base, one, kDerBadContent},
      {"2a0304", base, one, kDerBadContent},
      // Each coordinate is as long as the other, and nothing follows them.
      {"2a8648ce3d0101", base + "Z", one, kDerBadContent},
  };
  for (const Case& row : cases) {
    CAPTURE(row.fieldType);
    CAPTURE(ToHex(AsBytes(row.base)));
    CAPTURE(ToHex(AsBytes(row.cofactor)));
    const std::string primeField = DerElement(0x06, text(FromHex(row.fieldType))) + integer(p256.p);
    const std::string domain = one + DerElement(0x30, primeField) +
                               DerElement(0x30, DerElement(0x04, text(p256.a)) + DerElement(0x04, text(p256.b))) +
                               DerElement(0x04, row.base) + integer(p256.n) + row.cofactor;
    const std::string algorithm = DerElement(0x30, ecPublicKey + DerElement(0x30, domain));
    KeyStore key;
    CHECK_EQ(ReadPublicKeyInfo(key, AsBytes(DerElement(0x30, algorithm + point))), row.expected);
  }
}

TEST_CASE("the key derivations of one load share a budget") {
  // Each of these files asks for little, but after four derivations at a ceiling the load has nothing left to spend:
  // else a file of many keys would add up what no one of them may cost.
  const auto pemBody = [](const std::string& name, std::string_view label) {
    ByteBuffer der;
    REQUIRE_OK(PemDecodeBlock(Fixture(name), label, der));
    return std::string(der.Text());
  };
  const struct {
    const char* what;
    std::string bytes;
    Status (*read)(ByteView bytes, KdfBudget* budget);
  } cases[] = {
      {"PKCS #8 under PBES2", pemBody("rsa.pbes2-aes256.pem", "ENCRYPTED PRIVATE KEY"),
       [](ByteView bytes, KdfBudget* budget) {
         KeyStore key;
         return ReadPrivateKeyInfo(key, bytes, {.encrypted = true, .password = kFixturePassword, .budget = budget});
       }},
      {"OpenSSH under bcrypt", pemBody("rsa.openssh-aes256-ctr", "OPENSSH PRIVATE KEY"),
       [](ByteView bytes, KdfBudget* budget) {
         KeyStore key;
         return ReadOpenSshPrivateKey(key, bytes, kFixturePassword, budget);
       }},
      {"PuTTY under Argon2", Fixture("rsa.v3-argon2id.ppk"),
       [](ByteView bytes, KdfBudget* budget) {
         KeyStore key;
         std::string_view why;
         const Status status = ReadPpk(key, AsText(bytes), kFixturePassword, why, budget);
         return why == kKdfCostTooHighText ? kKdfCostTooHigh : status;
       }},
      {"PKCS #12 with its own derivation", Fixture("rsa.legacy.pfx"),
       [](ByteView bytes, KdfBudget* budget) { return PfxContent().Parse(bytes, kFixturePassword, budget); }},
      {"PKCS #12 under PBES2", Fixture("rsa.modern.pfx"),
       [](ByteView bytes, KdfBudget* budget) { return PfxContent().Parse(bytes, kFixturePassword, budget); }},
  };
  for (const auto& row : cases) {
    INFO(std::string(row.what));
    KdfBudget budget;
    CHECK_OK(row.read(AsBytes(row.bytes), &budget));
    for (int64_t cost = kMostPasswordIterations; cost > 0; cost /= 10) {
      while (budget.Spend(cost, kMostPasswordIterations).Ok()) continue;
    }
    CHECK_EQ(row.read(AsBytes(row.bytes), &budget), kKdfCostTooHigh);
    CHECK_OK(row.read(AsBytes(row.bytes), nullptr));
  }
}

TEST_CASE("keys that are not ours to read") {
  KeyStore key;
  CHECK_EQ(ReadPrivateKeyInfo(key, AsBytes(Fixture("prf-sha512.der")), {false, true, kFixturePassword}), kBadKeyFormat);
  CHECK_EQ(ReadPrivateKeyInfo(key, FromHex("3003 020100")), kDerBadElement);
  CHECK_EQ(CertStore().Load(AsBytes(Fixture("brainpool.explicit.pem"))), kDerBadContent);

  CHECK_EQ(ReadPublicKeyInfo(key, FromHex("300f 3009 06072a8648ce3d0201 03020004")), kDerBadElement);
  CHECK_OK(ReadPublicKeyInfo(key, FromHex("3009 3003 06012a 03020004")));
  CHECK_EQ(key.type, KeyType::kNone);
}

TEST_CASE("Edwards and Montgomery keys with their public key") {
  // RFC 8410, 10.3: an attribute, and the public key as a BIT STRING.
  KeyStore key;
  REQUIRE_OK(
      ReadPrivateKeyInfo(key,
                         AsBytes("MHICAQEwBQYDK2VwBCIEINTuctv5E1hK1bbY8fdp+K06/nwoy/HU++CXqI9EdVhCoB8wHQYKKoZIhvcNAQkJ"
                                 "FDEPDA1DdXJkbGUgQ2hhaXJzgSEAGb9ECWmEzf6FQbrBZ9w7lshQhqowtrbLDFw4rXAxZuE="),
                         {.base64 = true}));
  CHECK_EQ(key.attributeNames.At(0), "1.2.840.113549.1.9.9.20");
  CHECK_EQ(ToHex(key.eddsa.publicKey), "19bf44096984cdfe8541bac167dc3b96c85086aa30b6b6cb0c5c38ad703166e1");

  ByteBuffer text;
  KeyStore reread;
  REQUIRE_OK(key.EncodePrivateKey(text, true));
  CHECK_OK(ReadPemKeyInfo(reread, text.Text()));
  CHECK(reread.Equals(key));

  REQUIRE_OK(FixtureKey("x25519.key").ExportPublicKey(key));
  CHECK_OK(ReadPublicKeyInfo(reread, AsBytes(Fixture("x25519.pub.der"))));
  CHECK(reread.Equals(key));
  CHECK_EQ(EncodeSubjectPublicKeyInfo(key, text), kFailed);
  CHECK_EQ(key.EncodePrivateKey(text, false), kNoPrivateKey);
}

TEST_CASE("the CRT numbers of a PKCS #8 key are computed anew") {
  const KeyStore key = FixtureKey("rsa.key");
  KeyStore damaged = FixtureKey("rsa.key");
  damaged.rsa.qInv.MutableView().back() ^= 1;
  ByteBuffer der;
  REQUIRE_OK(damaged.EncodePrivateKey(der, false));
  REQUIRE_OK(ReadPrivateKeyInfo(damaged, der));
  CHECK(damaged.Equals(key));
}

TEST_CASE("CreateKeyPairByName") {
  const std::pair<const char*, CurveId> cases[] = {
      {"ecdsa_p384", CurveId::kSecp384r1},    {"ECDSA_SECP160K1", CurveId::kSecp160k1},
      {"ED25519", CurveId::kEd25519},         {"ECDSA_BRAINPOOLP192T1", CurveId::kBrainpoolP192t1},
      {"X25519", CurveId::kUnknown},          {"ECDSA_ED25519", CurveId::kUnknown},
      {"ECDSA_SECP256R1", CurveId::kUnknown}, {"P256", CurveId::kUnknown},
  };
  for (const auto& [name, curve] : cases) {
    KeyStore key;
    CHECK_EQ(CreateKeyPairByName(name, 0, key).Code(), curve == CurveId::kUnknown ? 2001 : 0);
    CHECK_EQ(key.HasPrivateKey(), curve != CurveId::kUnknown);
    if (key.HasPrivateKey()) CHECK_EQ((key.type == KeyType::kEc ? key.ec : key.eddsa).curveId, curve);
  }
}

TEST_CASE("PemReadBody finds one block, and decrypts the older ciphers") {
  constexpr std::string_view kLabel = "EC PRIVATE KEY";
  ByteBuffer plain;
  ByteBuffer body;
  REQUIRE_OK(PemDecodeBlock(Fixture("ec.crt") + Fixture("ec.traditional.pem"), kLabel, plain));
  CHECK_OK(PemDecodeBlock(Fixture("ec.traditional-aes128.pem"), kLabel, body, kFixturePassword));
  CHECK(body.StartsWith(plain.Text()));
  CHECK_OK(PemDecodeBlock(Fixture("ec.traditional-aes256.pem"), kLabel, body, kFixturePassword));
  CHECK_FALSE(body.StartsWith(plain.Text()));

  CHECK_OK(PemDecodeBlock(plain.Text(), kLabel, body));
  CHECK(body.Equals(plain));
  CHECK_OK(PemReadBody(body, kLabel, "YWJj", {}, false));
  CHECK_EQ(body.Text(), "abc");
  CHECK_EQ(PemDecodeBlock("YWJj", kLabel, body), kBadKeyFormat);
  CHECK_EQ(PemReadBody(body, kLabel, Fixture("ec.crt"), {}, false), kBadKeyFormat);
  CHECK_EQ(PemDecodeBlock("-----BEGIN EC PRIVATE KEY-----\nYWJj\n", kLabel, body), kBadKeyFormat);
}

}  // namespace
}  // namespace tamble
