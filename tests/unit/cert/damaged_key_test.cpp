// Keys from openssl, ssh-keygen and puttygen with one bit changed. Each is refused when it is loaded or used, with a
// status and a text that say so, and none of them signs: a signature that fails its own key gives the key away.

#include "cert/der/oids.h"
#include "cert/keys/pem.h"
#include "fixtures.h"
#include "framework/base64.h"
#include "framework/byte_stream.h"
#include "pk/big_int.h"
#include "pk/ec/ec_status.h"
#include "pk/key_component.h"
#include "pk/number_bytes.h"
#include "pk/pk_status.h"

namespace tamble {
namespace {

constexpr std::string_view kDamagedText =
    "The certificate store could not be opened (The private key is damaged: its parts do not belong together).";
constexpr size_t kOpenSshMagicLength = 15;

struct Pem {
  std::string label;
  std::string body;
  std::string headers = {};
};

Pem PemOf(const std::string& text) {
  PemBlockList blocks;
  ByteBuffer error;
  REQUIRE_OK(PemDecode(text, blocks, error));
  const PemBlock& block = blocks[0];
  return {std::string(block.label.Text()), std::string(block.body.Text()), std::string(block.headers.Text())};
}

std::string Armoured(const Pem& pem) {
  ByteBuffer body;
  REQUIRE_OK(AppendBase64(body, AsBytes(pem.body), {.lineLength = 64}));
  const std::string headers = pem.headers.empty() ? "" : pem.headers + "\r\n\r\n";
  return "-----BEGIN " + pem.label + "-----\r\n" + headers + std::string(body.Text()) + "\r\n-----END " + pem.label +
         "-----\r\n";
}

/// Changes one bit in the middle of the first copy of the number at or after `from`, and gives that position.
size_t FlipNumber(std::string& bytes, ByteView number, size_t from = 0) {
  const std::string_view digits = AsText(SignificantBytes(number));
  const size_t at = bytes.find(digits, from);
  REQUIRE(at != std::string::npos);
  bytes[at + digits.size() / 2] ^= 0x10;
  return at + digits.size() / 2;
}

std::string DamagedPem(const std::string& name, ByteView number) {
  Pem pem = PemOf(Fixture(name));
  FlipNumber(pem.body, number);
  return Armoured(pem);
}

size_t PrivateSectionStart(std::string_view body) {
  ByteReader in(AsBytes(body).subspan(kOpenSshMagicLength));
  ByteView field;
  for (int i = 0; i < 3; ++i) REQUIRE_OK(in.ReadVector32(field));  // The cipher, the KDF and its options.
  REQUIRE_OK(in.Skip(4));
  REQUIRE_OK(in.ReadVector32(field));
  REQUIRE_OK(in.Skip(4));
  return body.size() - in.Rest().size();
}

/// The copy in the private section, where nothing else guards it.
std::string DamagedOpenSsh(const std::string& type, ByteView number) {
  Pem pem = PemOf(Fixture(type + ".openssh"));
  FlipNumber(pem.body, number, PrivateSectionStart(pem.body));
  return Armoured(pem);
}

/// A counter mode flips the bit of the plain text that is under the changed bit, so the damage can be aimed at a number
/// of the same key without its encryption.
std::string DamagedEncryptedOpenSsh(const std::string& type, ByteView number) {
  Pem plain = PemOf(Fixture(type + ".openssh"));
  Pem encrypted = PemOf(Fixture(type + ".openssh-aes256-ctr"));
  const size_t inSection =
      FlipNumber(plain.body, number, PrivateSectionStart(plain.body)) - PrivateSectionStart(plain.body);
  encrypted.body[PrivateSectionStart(encrypted.body) + inSection] ^= 0x10;
  return Armoured(encrypted);
}

/// Under CBC a changed bit garbles one block and changes one bit of the next.
std::string DamagedEncryptedBody(const std::string& name) {
  Pem pem = PemOf(Fixture(name));
  pem.body[pem.body.size() / 2] ^= 0x10;
  return Armoured(pem);
}

/// One Base64 digit changed to its neighbour flips the lowest of its six bits.
std::string DamagedJsonMember(std::string text, std::string_view name) {
  constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  const size_t start = text.find('"', text.find(':', text.find("\"" + std::string(name) + "\""))) + 1;
  const size_t middle = (start + text.find('"', start)) / 2;
  text[middle] = kDigits[kDigits.find(text[middle]) ^ 1];
  return text;
}

std::string XmlPart(const std::string& name, ByteView bytes) {
  return "<" + name + ">" + Base64Of(AsText(bytes)) + "</" + name + ">";
}

std::string XmlRsaKey(const RsaKeyParts& rsa) {
  return "<RSAKeyValue>" + XmlPart("Modulus", rsa.n) + XmlPart("Exponent", rsa.e) + XmlPart("P", rsa.p) +
         XmlPart("Q", rsa.q) + XmlPart("InverseQ", rsa.qInv) + XmlPart("D", rsa.d) + "</RSAKeyValue>";
}

/// A version 2 PrivateKeyInfo, which carries the public key as well (RFC 8410).
std::string Ed25519KeyWithPublic(ByteView publicKey) {
  const std::string v1 = Fixture("ed25519.key.der");
  const std::string_view version1("\x02\x01\x00", 3);
  REQUIRE(v1.substr(2, 3) == version1);
  const std::string publicBits = DerElement(0x81, '\0' + std::string(AsText(publicKey)));
  return Armoured({"PRIVATE KEY", DerElement(tag::kSequence, "\x02\x01\x01" + v1.substr(5) + publicBits)});
}

std::string Flipped(ByteView bytes) {
  std::string copy(AsText(bytes));
  copy[copy.size() / 2] ^= 0x10;
  return copy;
}

const std::string kEd25519Jwk = R"({"kty":"OKP","crv":"Ed25519","x":"11qYAYKxCrfVS_7TyWQHOg7hcvPapiMlrwIaaPcHURo",)"
                                R"("d":"nWGxne_9WmC6hEr0kuwsxERJxWl7MmkZcDusAxyuf2A"})";

TEST_CASE("keys damaged in one bit are refused where they are loaded") {
  const KeyStore rsa = FixtureKey("rsa.key");
  const KeyStore ec = FixtureKey("ec.key");
  const KeyStore dsa = FixtureKey("dsa.key");
  const KeyStore ed25519 = FixtureKey("ed25519.openssh");
  const KeyStore ed448 = FixtureKey("ed448.openssh");
  const KeyStore ed25519Public = FixtureKey("ed25519.pub");  // Of another key than the one that ssh-keygen has.
  RsaKeyParts xmlParts;
  REQUIRE_OK(xmlParts.Assign(rsa.rsa));
  xmlParts.qInv.MutableView()[10] ^= 1;

  constexpr Status kAnyFailure = kFailed;
  const struct {
    std::string what;
    std::string text;
    Status status;
  } cases[] = {
      {"PKCS #1 qInv", DamagedPem("rsa.traditional.pem", rsa.rsa.qInv), kRsaKeyPartsDisagree},
      {"PKCS #1 dP", DamagedPem("rsa.traditional.pem", rsa.rsa.dP), kRsaKeyPartsDisagree},
      {"PKCS #1 encrypted body", DamagedEncryptedBody("rsa.traditional-aes256.pem"), kAnyFailure},
      {"PKCS #8 d", DamagedPem("rsa.key", rsa.rsa.d), kRsaKeyPartsDisagree},
      {"JWK qi", DamagedJsonMember(Fixture("rfc7517-rsa.json"), "qi"), kRsaKeyPartsDisagree},
      {"JWK dp", DamagedJsonMember(Fixture("rfc7517-rsa.json"), "dp"), kRsaKeyPartsDisagree},
      {"XML InverseQ", XmlRsaKey(xmlParts), kRsaKeyPartsDisagree},
      {"OpenSSH RSA qInv", DamagedOpenSsh("rsa", rsa.rsa.qInv), kRsaKeyPartsDisagree},
      {"OpenSSH RSA public n", DamagedOpenSsh("rsa", rsa.rsa.n), kBadKeyFile},
      {"OpenSSH RSA encrypted qInv", DamagedEncryptedOpenSsh("rsa", rsa.rsa.qInv), kRsaKeyPartsDisagree},
      {"OpenSSH RSA encrypted n", DamagedEncryptedOpenSsh("rsa", rsa.rsa.n), kBadKeyFile},
      {"SSH.com RSA qInv", DamagedPem("rsa.sshcom", rsa.rsa.qInv), kRsaKeyPartsDisagree},
      {"SEC 1 d", DamagedPem("ec.traditional.pem", ec.ec.d), kEcKeyPartsDisagree},
      {"PKCS #8 EC d", DamagedPem("ec.key", ec.ec.d), kEcKeyPartsDisagree},
      {"JWK EC d", DamagedJsonMember(Fixture("rfc7517-ec.json"), "d"), kEcKeyPartsDisagree},
      {"OpenSSH EC d", DamagedOpenSsh("ec", ec.ec.d), kEcKeyPartsDisagree},
      {"OpenSSH EC encrypted d", DamagedEncryptedOpenSsh("ec", ec.ec.d), kEcKeyPartsDisagree},
      {"JWK Ed25519 x", DamagedJsonMember(kEd25519Jwk, "x"), kEcKeyPartsDisagree},
      {"PKCS #8 Ed25519 public key", Ed25519KeyWithPublic(AsBytes(Flipped(ed25519Public.eddsa.publicKey))),
       kEcKeyPartsDisagree},
      {"OpenSSH Ed25519 seed", DamagedOpenSsh("ed25519", ed25519.eddsa.privateKey), kEcKeyPartsDisagree},
      {"OpenSSH Ed25519 public key", DamagedOpenSsh("ed25519", ed25519.eddsa.publicKey), kBadKeyFile},
      {"OpenSSH Ed25519 encrypted seed", DamagedEncryptedOpenSsh("ed25519", ed25519.eddsa.privateKey),
       kEcKeyPartsDisagree},
      {"OpenSSH Ed448 public key", DamagedOpenSsh("ed448", ed448.eddsa.publicKey), kBadKeyFile},
      {"OpenSSH Ed448 seed", DamagedOpenSsh("ed448", ed448.eddsa.privateKey), kEcKeyPartsDisagree},
      {"DSA x", DamagedPem("dsa.traditional.pem", dsa.dsa.x), kDsaBadKey},
      {"OpenSSH DSA x", DamagedOpenSsh("dsa", dsa.dsa.x), kDsaBadKey},
  };
  for (const auto& row : cases) {
    INFO(row.what);
    CertStore store;
    ByteBuffer why;
    const Status status = store.Load(AsBytes(row.text), {.password = kFixturePassword, .errorText = &why});
    CHECK(store.entries.IsEmpty());
    if (row.status == kAnyFailure) {
      CHECK(status.Failed());
      continue;
    }
    CHECK_EQ(status, row.status);
    if (row.status != kBadKeyFile) CHECK_EQ(why.Text(), kDamagedText);
  }

  // The same files unchanged, a key of three primes, whose first two make only part of n, and the numbers that PKCS #8
  // is read without.
  const KeyStore threePrimes = FixtureKey("rsa-3-primes.traditional.pem");
  KeyStore threePrimesPublic;
  REQUIRE_OK(threePrimes.ExportPublicKey(threePrimesPublic));
  CheckKeyPair(threePrimes, threePrimesPublic);
  CheckKeyPair(*StoreOf(Ed25519KeyWithPublic(ed25519Public.eddsa.publicKey)).CurrentKey(), ed25519Public);
  CheckKeyPair(*StoreOf(XmlRsaKey(rsa.rsa)).CurrentKey(), FixtureKey("rsa.pub"));
  for (const ByteView number : {rsa.rsa.qInv.View(), rsa.rsa.dP.View()}) {
    CheckKeyPair(*StoreOf(DamagedPem("rsa.key", number)).CurrentKey(), FixtureKey("rsa.pub"));
  }
}

/// A DSA key of the fixture's domain whose x is `x`, as PKCS #1 writes it, with y, and as PKCS #8 does, without.
std::pair<std::string, std::string> DsaKeyFiles(const DsaKeyParts& parts, ByteView x) {
  DerWriter traditional;
  REQUIRE_OK(DerOpenConstructed(traditional));
  REQUIRE_OK(DerAppendInteger(traditional, 0));
  for (const ByteView number : {parts.p.View(), parts.q.View(), parts.g.View(), parts.y.View(), x}) {
    REQUIRE_OK(DerAppendIntegerBytes(traditional, number));
  }
  REQUIRE_OK(DerCloseConstructed(traditional));

  DerWriter pkcs8;
  REQUIRE_OK(DerOpenConstructed(pkcs8));
  REQUIRE_OK(DerAppendInteger(pkcs8, 0));
  REQUIRE_OK(DerOpenConstructed(pkcs8));
  REQUIRE_OK(DerAppendOid(pkcs8, "1.2.840.10040.4.1"));
  REQUIRE_OK(DerOpenConstructed(pkcs8));
  for (const ByteView number : {parts.p.View(), parts.q.View(), parts.g.View()}) {
    REQUIRE_OK(DerAppendIntegerBytes(pkcs8, number));
  }
  REQUIRE_OK(DerCloseSeveral(pkcs8, 2));
  DerWriter integer;
  REQUIRE_OK(DerAppendIntegerBytes(integer, x));
  REQUIRE_OK(DerAppendElement(pkcs8, integer.output, tag::kOctetString));
  REQUIRE_OK(DerCloseConstructed(pkcs8));
  return {Armoured({"DSA PRIVATE KEY", std::string(traditional.output.Text())}),
          Armoured({"PRIVATE KEY", std::string(pkcs8.output.Text())})};
}

TEST_CASE("a DSA key whose x is not below q is refused before g^x is worked out") {
  // g has order q, so x + q and x + q * 2^k give the fixture's y: only x's range shows that the key is not sound, and
  // a long x would make the load pay for an exponent as long as the file likes.
  const KeyStore dsa = FixtureKey("dsa.key");
  BigInt x;
  BigInt q;
  REQUIRE_OK(x.SetBytes(dsa.dsa.x));
  REQUIRE_OK(q.SetBytes(dsa.dsa.q));
  BigInt plusQ;
  BigInt longQ;
  BigInt plusLongQ;
  REQUIRE_OK(x.Add(q, plusQ));
  REQUIRE_OK(q.ShiftLeft(4096, longQ));
  REQUIRE_OK(x.Add(longQ, plusLongQ));
  ByteBuffer xs[2];
  REQUIRE_OK(plusQ.ToUnsignedBytes(xs[0]));
  REQUIRE_OK(plusLongQ.ToUnsignedBytes(xs[1]));
  for (const ByteBuffer& badX : xs) {
    CAPTURE(badX.Length());
    const auto [traditional, pkcs8] = DsaKeyFiles(dsa.dsa, badX);
    for (const std::string& text : {traditional, pkcs8}) {
      CertStore store;
      CHECK(store.Load(AsBytes(text), {.password = kFixturePassword}).Failed());
      CHECK(store.entries.IsEmpty());
    }
  }
  const auto [traditional, pkcs8] = DsaKeyFiles(dsa.dsa, dsa.dsa.x);
  CheckKeyPair(*StoreOf(traditional).CurrentKey(), FixtureKey("dsa.pub"));
  CheckKeyPair(*StoreOf(pkcs8).CurrentKey(), FixtureKey("dsa.pub"));
}

std::string Oid(std::string_view dotted) {
  DerWriter writer;
  REQUIRE_OK(DerAppendOid(writer, dotted));
  return std::string(writer.output.Text());
}

/// A SafeBag of `type`, its value under [0], and the local key id 1.
std::string SafeBag(std::string_view type, const std::string& value) {
  const std::string keyId =
      DerElement(tag::kSequence, Oid(oid::kLocalKeyId) + DerElement(tag::kSet, DerElement(tag::kOctetString, "\x01")));
  return DerElement(tag::kSequence, Oid(type) + DerElement(0xA0, value) + DerElement(tag::kSet, keyId));
}

/// A PKCS #12 file of plain bags, without encryption or MAC.
std::string PlainPfx(const std::string& bags) {
  const auto data = [](const std::string& content) {
    return DerElement(tag::kSequence, Oid(oid::kData) + DerElement(0xA0, DerElement(tag::kOctetString, content)));
  };
  const std::string safe = DerElement(tag::kSequence, data(DerElement(tag::kSequence, bags)));
  return DerElement(tag::kSequence, "\x02\x01\x03" + data(safe));
}

TEST_CASE("a PKCS #12 file is refused when any of its keys is damaged, not only the one of its certificate") {
  // Windows imports the file as it is, and may tie the certificate to another of its keys than the one we read.
  const KeyStore rsa = FixtureKey("rsa.key");
  const std::string sound = Fixture("rsa.key.der");
  std::string damaged = sound;
  FlipNumber(damaged, rsa.rsa.d);
  const std::string certificate =
      SafeBag(oid::kCertBag,
              DerElement(tag::kSequence, Oid(oid::kX509Certificate) +
                                             DerElement(0xA0, DerElement(tag::kOctetString, Fixture("rsa.der")))));
  const std::string keyBag = SafeBag(oid::kKeyBag, sound);
  const std::string damagedBag = SafeBag(oid::kKeyBag, damaged);

  CheckKeyPair(*StoreOf(PlainPfx(keyBag + certificate)).CurrentKey(), FixtureKey("rsa.pub"));
  for (const std::string& bags :
       {damagedBag + certificate, keyBag + damagedBag + certificate, keyBag + certificate + damagedBag}) {
    CertStore store;
    ByteBuffer why;
    CHECK_EQ(store.Load(AsBytes(PlainPfx(bags)), {.password = kFixturePassword, .errorText = &why}),
             kRsaKeyPartsDisagree);
    CHECK_EQ(why.Text(), kDamagedText);
    CHECK(store.entries.IsEmpty());
  }
}

TEST_CASE("a key whose parts disagree signs nothing") {
  struct Damage {
    const char* fixture;
    ByteBufferBase& (*part)(KeyStore&);
    Status status;
  };
  const Damage cases[] = {
      {"rsa.key", [](KeyStore& key) -> ByteBufferBase& { return key.rsa.qInv; }, kRsaKeyPartsDisagree},
      {"rsa.key", [](KeyStore& key) -> ByteBufferBase& { return key.rsa.dQ; }, kRsaKeyPartsDisagree},
      {"ec.key", [](KeyStore& key) -> ByteBufferBase& { return key.ec.Qx; }, kEcKeyPartsDisagree},
      {"ed25519.openssh", [](KeyStore& key) -> ByteBufferBase& { return key.eddsa.publicKey; }, kEcKeyPartsDisagree},
      {"ed448.openssh", [](KeyStore& key) -> ByteBufferBase& { return key.eddsa.publicKey; }, kEcKeyPartsDisagree},
  };
  for (const Damage& row : cases) {
    INFO(std::string(row.fixture));
    KeyStore key = FixtureKey(row.fixture);
    ByteBufferBase& part = row.part(key);
    part.MutableView()[part.Length() / 2] ^= 0x10;
    ByteBuffer signature;
    CHECK_EQ(key.SignMessage(AsBytes("message"), {"SHA256"}, signature), row.status);
    CHECK_EQ(key.CheckPrivateParts(), row.status);
    CHECK(signature.IsEmpty());
  }
}

}  // namespace
}  // namespace tamble
