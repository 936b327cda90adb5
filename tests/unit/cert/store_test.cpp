/*
 * Runs the certificate store loader over PEM, DER, Base64 and PKCS #12 input, given as data or as
 * a path, and checks the entries, the selected one and the error texts. Load detects the format,
 * splits the input into entries and joins a key with its certificate; CurrentKey and
 * CurrentHasPrivateKey then speak of the selected entry, which SelectBySubject can change. Two
 * cases go below the loader, to PfxContent and WritePfx, to pin down which key belongs to which
 * certificate.
 */
#include "cert/der/oids.h"
#include "cert/store/pfx_content.h"
#include "cert/store/pfx_writer.h"
#include "fixtures.h"

namespace tamble {
namespace {

using Kind = CertStoreEntry::Kind;

// Keeps the order of the entries, which matters because joining can move a pair to the front.
std::vector<Kind> KindsOf(const CertStore& store) {
  std::vector<Kind> kinds;
  for (const CertStoreEntry& entry : store.entries) kinds.push_back(entry.kind);
  return kinds;
}

TEST_CASE("the loader detects the format and joins keys with their certificates") {
  using enum StoreType;
  // hasPrivateKey is about the selected entry, not the whole store, so a key further back does not
  // count. Two blocks that match become one kPfx entry. With an unrelated third block the match
  // becomes a kPair instead, placed first, and the store still has three entries.
  const struct {
    std::string input;
    StoreType type;
    std::vector<Kind> kinds;
    bool hasPrivateKey;
  } cases[] = {
      {Fixture("rsa.der"), kPemData, {Kind::kCertificate}, false},
      {Base64Of(Fixture("rsa.der")), kPemData, {Kind::kCertificate}, false},
      {FixturePath("rsa.crt"), kPemFile, {Kind::kCertificate}, false},
      {Fixture("rsa.pkcs1.pub"), kPemData, {Kind::kKey}, false},
      {Base64Of(Fixture("ec.modern.pfx")), kPfxData, {Kind::kPfx}, true},
      {FixturePath("ec.legacy.pfx"), kPfxFile, {Kind::kPfx}, true},
      {Fixture("ed448.pbes1-des.pem") + Fixture("ed448.crt"), kPemData, {Kind::kPfx}, true},
      {Fixture("rsa-pss.crt") + Fixture("rsa-pss.key"), kPemData, {Kind::kPfx}, true},
      // A key that is not the certificate's does not make it one that can sign, in either order; the bare key that
      // comes first is what is selected.
      {Fixture("rsa.crt") + Fixture("rsa-pss.key"), kPemData, {Kind::kCertificate, Kind::kKey}, false},
      {Fixture("ec.key") + Fixture("rsa.crt"), kPemData, {Kind::kKey, Kind::kCertificate}, true},
      {Fixture("rsa.crt") + Fixture("dsa.traditional.pem") + Fixture("dsa.crt"),
       kPemData,
       {Kind::kPair, Kind::kCertificate, Kind::kKey},
       true},
      {Fixture("rsa.crt") + Fixture("ec.key") + Fixture("dsa.crt"),
       kPemData,
       {Kind::kCertificate, Kind::kKey, Kind::kCertificate},
       false},
  };
  for (const auto& row : cases) {
    CAPTURE(&row - cases);
    CertStore store;
    // One password serves all rows, including the unencrypted ones, and fileAllowed is what lets
    // the rows with a path be read as files.
    REQUIRE_OK(store.Load(AsBytes(row.input), {.fileAllowed = true, .password = kFixturePassword}));
    CHECK_EQ(store.storeType, row.type);
    CHECK(KindsOf(store) == row.kinds);
    CHECK_EQ(store.CurrentHasPrivateKey(), row.hasPrivateKey);
  }
}

TEST_CASE("the loader says why it failed") {
  // Only the cipher's name in the header changes, to one of the same length, so the block remains
  // well-formed PEM and fails for its algorithm alone.
  std::string unknownCipher = Fixture("ec.traditional-aes128.pem");
  unknownCipher.replace(unknownCipher.find("AES-128"), 7, "AES-192");
  // The second row is a path without fileAllowed, so it is taken as data and fails like empty
  // input. In the last row a good certificate does not save the load, because the key's cipher is
  // unknown.
  const struct {
    std::string input;
    std::string_view password;
    std::string reason;
  } cases[] = {
      {"", "", "0x2"},
      {FixturePath("rsa.crt"), "", "0x2"},
      {Fixture("aes192.pfx"), kFixturePassword, "0x2"},
      {Fixture("rsa.modern.pfx"), "", "Wrong password"},
      {Fixture("rsa.legacy.pfx"), "", "Wrong password"},
      {Fixture("rsa.crt") + unknownCipher, kFixturePassword, "Unsupported Algorithm"},
  };
  // Store and text are reused without clearing, so the exact comparison also shows that a failed
  // load replaces the earlier message.
  CertStore store;
  ByteBuffer text;
  for (const auto& row : cases) {
    CHECK_EQ(store.Load(AsBytes(row.input), {.password = row.password, .errorText = &text}), kStoreNotOpened);
    CHECK_EQ(text.Text(), "The certificate store could not be opened (" + row.reason + ").");
  }

  // Each wrong password decrypts to other rubbish, which now and then has a good padding or a good first header.
  for (int i = 0; i < 20; ++i) {
    const std::string password = std::to_string(i);
    for (const char* name : {"ec.modern.pfx", "ec.legacy.pfx", "rsa.rc4.pfx"}) {
      CHECK_EQ(store.Load(AsBytes(Fixture(name)), {.password = password, .errorText = &text}), kStoreNotOpened);
      CHECK(text.Contains("Wrong password"));
    }
    // Only failure is asked for here, without a fixed status or text.
    for (const char* name : {"ec.pbes2-aes256.pem", "ec.traditional-des3.pem"}) {
      CHECK(store.Load(AsBytes(Fixture(name)), {.password = password}).Failed());
    }
  }

  // The right password is given below, so the refusal comes from the old algorithms. The setting
  // holds to the end of the case and therefore has to follow the loads above.
  const ScopedValue fips(ProcessSettings::UseFIPSCompliantAPI, true);
  for (const char* name : {"rsa.legacy.pfx", "rsa.traditional-aes128.pem"}) {
    text.Clear();
    CHECK_EQ(store.Load(AsBytes(Fixture(name)), {.password = kFixturePassword, .errorText = &text}).Code(), 9999);
    CHECK(text.Contains("(Unsupported certificate in FIPS mode)"));
  }
}

TEST_CASE("the loader logs each attempt, and one good block is enough") {
  CertStore store;
  ByteBuffer log;
  // No password is given, so the key block fails; the parameters are ignored, and the certificate
  // alone makes the load succeed.
  const std::string input = Fixture("dsa.params") + Fixture("ec.pbes2-des3.pem") + Fixture("ec.crt");
  CHECK_OK(store.Load(AsBytes(input), {.log = &log}));
  CHECK_EQ(log.Text(),
           "Parsed PEM input data successfully.\r\n"
           "PEM tag: DSA PARAMETERS\r\nUnknown PEM tag (DSA PARAMETERS) was ignored.\r\n"
           "PEM tag: ENCRYPTED PRIVATE KEY\r\nFailed to parse PEM(PRIVATE KEY) as KeyStore.\r\n"
           "PEM tag: CERTIFICATE\r\nSuccessfully parsed PEM(CERTIFICATE) as X509 certificate.\r\n");
}

TEST_CASE("a load of certificates only takes no key") {
  CertStore store;
  CHECK_OK(store.Load(AsBytes(Fixture("rsa.key") + Fixture("rsa.crt")), {.certificatesOnly = true}));
  CHECK(KindsOf(store) == std::vector{Kind::kCertificate});
  // A PKCS #12 file is refused whole here, rather than reduced to its certificate.
  CHECK_EQ(store.Load(AsBytes(Fixture("rsa.plain.pfx")), {.certificatesOnly = true}), kStoreNotOpened);
}

TEST_CASE("PKCS #12 files with an empty password, with and without its terminator") {
  const KeyStore key = FixtureKey("rsa.key");
  ByteBuffer ours;
  constexpr std::string_view kTripleDes = "1.2.840.113549.1.12.1.3";
  REQUIRE_OK(WritePfx(FixtureCertificate("rsa.der"), "", key, kTripleDes, kTripleDes, ours));
  // An empty password can enter the PKCS #12 key derivation as two zero bytes or as nothing, and
  // the file does not say which, so the loader has to cope with both. The list copies our own
  // file, which leaves the buffer free for the call after the loop.
  for (const std::string& pfx :
       {Fixture("empty-password.legacy.pfx"), Fixture("empty-password.modern.pfx"), std::string(ours.Text())}) {
    CertStore store;
    REQUIRE_OK(store.Load(AsBytes(pfx)));
    CHECK(store.CurrentKey()->Equals(key));
  }
  // An algorithm identifier that the writer does not know makes it fail instead of falling back to
  // another cipher.
  CHECK_EQ(WritePfx(FixtureCertificate("rsa.der"), "", key, "1.2.3", oid::kAes128Cbc, ours), kStoreNotOpened);
}

TEST_CASE("a key of a PKCS #12 file goes to the certificate with its id") {
  constexpr size_t kNone = kNotFound;
  // keyOfEach gives, for each certificate, the index of its key. A certificate without an id gets
  // a key that no other certificate claims: in the last row key "a" is unclaimed and goes to
  // certificate 0, while in the first row certificate 1 claims "a" and certificate 0 gets none. A
  // key is given out once, so of two certificates without ids only the first has it.
  const struct {
    std::vector<const char*> certificateIds;
    std::vector<const char*> keyIds;
    std::vector<size_t> keyOfEach;
  } cases[] = {
      {{"", "a"}, {"a"}, {kNone, 0}},
      {{"a", "b"}, {"b", "a"}, {1, 0}},
      {{"", ""}, {""}, {0, kNone}},
      {{"", "b"}, {"a", "b"}, {0, 1}},
  };
  for (const auto& row : cases) {
    PfxContent pfx;
    // keys and keyIds run in parallel, so their counts must agree.
    REQUIRE_OK(pfx.keys.SetCount(row.keyIds.size()));
    for (const char* id : row.certificateIds) REQUIRE_OK(pfx.certificateKeyIds.AppendString(id));
    for (const char* id : row.keyIds) REQUIRE_OK(pfx.keyIds.AppendString(id));
    for (size_t i = 0; i < row.keyOfEach.size(); ++i) {
      // Compares addresses, because the keys are all blank and their contents could not tell them
      // apart.
      CHECK_EQ(pfx.KeyOfCertificate(i), row.keyOfEach[i] == kNone ? nullptr : &pfx.keys[row.keyOfEach[i]].key);
    }
  }

  PfxContent pfx;
  REQUIRE_OK(pfx.Parse(AsBytes(Fixture("two-certificates.pfx")), kFixturePassword));
  CHECK_EQ(pfx.certificateKeyIds.Count(), 2);

  // Even under the same id, a key that is not the certificate's would sign what that certificate's key cannot have.
  ByteBuffer stranger;
  // WritePfx does not object to a key that is not the certificate's, which is how this file can be
  // made. On loading, the entry is still a kPfx but offers no private key.
  REQUIRE_OK(WritePfx(FixtureCertificate("rsa.der"), kFixturePassword, FixtureKey("ec.key"), oid::kAes256Cbc,
                      oid::kAes256Cbc, stranger));
  const CertStore store = StoreOf(stranger.Text());
  CHECK(KindsOf(store) == std::vector{Kind::kPfx});
  CHECK_FALSE(store.CurrentHasPrivateKey());
}

TEST_CASE("selecting among entries, and inside a collection") {
  const X509Certificate ec = FixtureCertificate("ec.der");
  // The same selection has to work across separate PEM entries and among the certificates within
  // one PKCS #12 entry.
  for (const std::string& input :
       {Fixture("rsa.key") + Fixture("rsa.crt") + Fixture("ec.crt"), Fixture("two-certificates.pfx")}) {
    CertStore store = StoreOf(input);
    // Names match in any case and by a part of the value. The hash behind a thumbprint is never
    // named, so it has to follow from the digits, and blanks among them are ignored.
    for (const std::string& selector :
         {std::string("cn=EC,o=Tests"), std::string("CN=e"), "Thumbprint=" + std::string(ec.Thumbprint("MD5").Text()),
          " thumbprint = " + std::string(ec.Thumbprint("SHA1").Text()).insert(4, " "),
          "THUMBPRINT=" + std::string(ec.Thumbprint("SHA256").Text())}) {
      CAPTURE(selector);
      // Moves the selection away first; otherwise the EC certificate left from the previous
      // selector would satisfy the check.
      REQUIRE_OK(store.SelectBySubject("rsa"));
      CHECK(store.CurrentHasPrivateKey());
      CHECK_OK(store.SelectBySubject(selector));
      CHECK(store.CurrentKey()->Equals(ec.PublicKey()));
    }
    // An empty thumbprint must match nothing, although it is the beginning of every thumbprint.
    for (const char* selector : {"nobody", "CN=nobody", "Thumbprint=", "Thumbprint=00"}) {
      CHECK_EQ(store.SelectBySubject(selector), kCertificateNotFound);
    }
  }
}

}  // namespace
}  // namespace tamble
