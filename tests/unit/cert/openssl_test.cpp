// What openssl makes of our output, and what we make of real certificates.

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "cert/der/oids.h"
#include "cert/keys/key_writers.h"
#include "cert/store/pfx_writer.h"
#include "cert/x509/certificate_creation.h"
#include "cert/x509/certificate_writer.h"
#include "fixtures.h"

namespace tamble {
namespace {

/// Runs a shell command among the fixtures; it must succeed.
std::string Run(const std::string& command) {
  // The braces make the redirection cover the whole command, so error messages are captured along
  // with the output. A failed cd also fails the command.
  FILE* pipe = popen(("cd '" TAMBLE_CERT_FIXTURES "' && { " + command + "; } 2>&1").c_str(), "r");
  REQUIRE(pipe != nullptr);
  std::string output;
  // The variable is an int because a char could not tell the byte FF from EOF.
  for (int c; (c = fgetc(pipe)) != EOF;) output += static_cast<char>(c);
  CHECK_MESSAGE(pclose(pipe) == 0, command, "\n", output);
  return output;
}

// Writes into the directory where Run executes, so commands can name the file without a path.
// Later rounds overwrite the same out files.
void Save(const std::string& name, ByteView bytes) { REQUIRE_OK(WriteBufferToFile(FixturePath(name), bytes)); }

// Changes the caller's buffer as well as returning the text; the fixtures have bare line feeds,
// while our PEM ends its lines with CR LF.
std::string WithLineFeeds(ByteBuffer& pem) {
  REQUIRE_OK(pem.ReplaceAllText("\r\n", "\n"));
  return std::string(pem.Text());
}

TEST_CASE("openssl verifies our signatures and the certificates that we create") {
  Save("out.message", AsBytes("message"));
  for (const std::string& type : kKeyTypes) {
    CAPTURE(type);
    const KeyStore key = FixtureKey(type + ".legacy.pfx");
    ByteBuffer bytes;
    REQUIRE_OK(key.SignMessage(AsBytes("message"), {"SHA256"}, bytes));
    Save("out.signature", bytes);
    // EdDSA takes the message itself and hashes it internally, so openssl gets no digest for it.
    // For the other types the digest must be the one passed to SignMessage.
    Run("openssl pkeyutl -verify -pubin -inkey " + type + ".pub -rawin -in out.message -sigfile out.signature" +
        (key.type == KeyType::kEdDsa ? "" : " -digest sha256"));

    X509Certificate certificate;
    // No issuer is given, only the subject's own key, so the result is self-signed and can serve
    // as its own trust anchor below.
    REQUIRE_OK(CreateCertificate({.subjectKey = &key,
                                  .subject = R"(O="a, b", CN=c)",
                                  .serialHex = "1",
                                  .notAfterDays = 1,
                                  .hashName = "rsa-sha-384"},
                                 certificate));
    REQUIRE_OK(X509CertificateToPem(certificate, bytes));
    Save("out.crt", bytes);
    // By default openssl does not check the signature on a trusted self-signed certificate, so
    // -check_ss_sig is what makes this test our signature. Level 0 admits small keys and old
    // hashes.
    CHECK_EQ(Run("openssl verify -auth_level 0 -check_ss_sig -trusted out.crt out.crt"), "out.crt: OK\n");
    CHECK_EQ(Run("openssl x509 -in out.crt -noout -subject -serial -pubkey"),
             "subject=O = \"a, b\", CN = c\nserial=01\n" + Fixture(type + ".pub"));
  }
}

TEST_CASE("we write keys exactly as openssl does") {
  ByteBuffer pem;
  for (const std::string& type : kKeyTypes) {
    CAPTURE(type);
    KeyStore key = FixtureKey(type + ".key");
    // The public key has to be written before the lines below clear it from the EdDSA key.
    CHECK_OK(EncodePublicKeyInfo(key, pem, true));
    CHECK_EQ(WithLineFeeds(pem), Fixture(type + ".pub"));

    key.eddsa.publicKey.Clear();  // openssl 3.0 neither writes nor reads the second version of PKCS #8.
    CHECK_OK(key.type == KeyType::kEdDsa ? WriteEdPkcs8Key(key.eddsa, true, pem) : key.EncodePrivateKey(pem, true));
    CHECK_EQ(WithLineFeeds(pem), Fixture(type + ".key"));
  }
  // The same function writes both PKCS #1 forms: a store loaded from a private key gives the
  // private form, one loaded from a public key gives the public form.
  CHECK_OK(WriteRsaPkcs1Key(FixtureKey("rsa.key").rsa, true, pem));
  CHECK_EQ(WithLineFeeds(pem), Fixture("rsa.traditional.pem"));
  CHECK_OK(WriteRsaPkcs1Key(FixtureKey("rsa.pub").rsa, true, pem));
  CHECK_EQ(WithLineFeeds(pem), Fixture("rsa.pkcs1.pub"));
}

TEST_CASE("openssl reads our PKCS #12 files") {
  const struct {
    std::string type;
    // Empty means that the file gets no private key at all, and the test then checks that openssl
    // finds none.
    std::string_view keyEncryption;
    std::string_view certificateEncryption;
  } cases[] = {
      {"rsa", oid::kAes256Cbc, oid::kAes128Cbc},
      {"dsa", "1.2.840.113549.1.12.1.3", oid::kDesEde3Cbc},
      {"ec", "1.2.840.113549.1.12.1.1", "1.2.840.113549.1.12.1.6"},
      {"ed25519", "", oid::kAes256Cbc},
  };
  for (const auto& row : cases) {
    CAPTURE(row.type);
    const bool withKey = !row.keyEncryption.empty();
    ByteBuffer pfx;
    // Without a key an empty KeyStore is passed, so the ed25519 row writes a file with only a
    // certificate.
    REQUIRE_OK(WritePfx(FixtureCertificate(row.type + ".der"), kFixturePassword,
                        withKey ? FixtureKey(row.type + ".key") : KeyStore(), row.keyEncryption,
                        row.certificateEncryption, pfx));
    Save("out.pfx", pfx);
    // The -legacy option loads the provider with the older PKCS #12 ciphers that some rows use.
    // The password here must agree with kFixturePassword.
    const std::string contents = Run("openssl pkcs12 -legacy -in out.pfx -passin pass:secret -noenc");
    CHECK(Contains(contents, Fixture(row.type + ".crt")));
    // The comparison works both ways: a key must appear when one was written and must be absent
    // otherwise.
    CHECK_EQ(Contains(contents, Fixture(row.type + ".key")), withKey);
  }
}

// Four openssl processes run side by side, so lines arrive in no fixed order; each starts with its
// file name, which ties the values to the right root. The filters drop labels and punctuation and
// lower the hex digits, so 2030-01-02 03:04:05Z becomes 20300102030405, the form in which we keep
// dates.
TEST_CASE("every root of the system decodes as openssl sees it, and verifies itself") {
  // One line for each: the file, the serial, the two dates and the thumbprint, with only their digits.
  std::istringstream roots(Run(R"(printf '%s\0' /usr/share/ca-certificates/mozilla/*.crt | xargs -0 -n1 -P4 sh -c '
               echo "$0" $(openssl x509 -in "$0" -noout -serial -dates -dateopt iso_8601 -fingerprint -sha256 |
                           cut -d= -f2 | tr -cd "0-9A-F\n" | tr A-F a-f)')"));
  size_t count = 0;
  // Fields are split at blanks, so a file name containing one would shift all the values after it.
  for (std::string file, serial, notBefore, notAfter, thumbprint;
       roots >> file >> serial >> notBefore >> notAfter >> thumbprint; ++count) {
    CAPTURE(file);
    CertStore store;
    REQUIRE_OK(store.Load(AsBytes(file), {.fileAllowed = true}));
    const X509Certificate& root = *store.CurrentCertificate();
    // A serial number of zero is kept as empty text, where openssl prints 00.
    CHECK_EQ(root.tbs.serialHex.Text(), serial == "00" ? "" : serial);
    CHECK_EQ(root.tbs.notBefore.Text(), notBefore);
    CHECK_EQ(root.tbs.notAfter.Text(), notAfter);
    CHECK_EQ(root.Thumbprint("SHA256").Text(), thumbprint);
    // A root is signed with its own key, so no issuer has to be looked up.
    CHECK_OK(VerifySignatureOf(root, root.PublicKey()));
  }
  // Guards against an empty listing, with which the loop would check nothing and still pass.
  CHECK_GT(count, 100);
}

TEST_CASE("odd certificates decode or give a status") {
  namespace fs = std::filesystem;
  const fs::path vectors = "/usr/lib/python3/dist-packages/cryptography_vectors";
  size_t decoded = 0;
  for (const fs::directory_entry& file : fs::recursive_directory_iterator(vectors / "x509")) {
    CertStore store;
    // A refusal is a fine outcome here; what matters is that every file yields a status.
    if (store.Load(AsBytes(file.path().string()), {.fileAllowed = true, .certificatesOnly = true}).Failed()) continue;
    const X509Certificate* certificate = store.CurrentCertificate();
    if (certificate == nullptr) continue;
    ++decoded;
    ByteBuffer text;
    // These results are ignored because such certificates may lack the extension or hold a broken
    // one; the calls only have to return.
    certificate->SubjectAltNameText(text, true).Ignore();
    certificate->CrlDistributionPointsText(text).Ignore();
    certificate->OcspResponderUrl(text).Ignore();
    // The .invalid domain is reserved, so no certificate should name this host, however odd its
    // contents.
    CHECK_FALSE(certificate->MatchesHost("unheard-of.invalid"));
  }
  CHECK_GT(decoded, 500);

  // These are unusual but must still load, so a stricter decoder that began to refuse them would
  // fail here.
  for (const char* name : {"bigoid.pem", "verisign_md2_root.pem", "cryptography.io.with_garbage.pem",
                           "unique_identifier.pem", "scottishpower-bitstring-dn.pem", "e-trust.ru.der"}) {
    CAPTURE(std::string(name));
    CHECK_OK(CertStore().Load(AsBytes((vectors / "x509" / name).string()), {.fileAllowed = true}));
  }
  // A UTCTime of 14 digits, version 8, basic constraints twice, and an outer algorithm (MD5) that is not the signed one
  // (MD5 with RSA).
  for (const char* name :
       {"badasn1time.pem", "custom/invalid_version.pem", "custom/two_basic_constraints.pem", "v1_cert.pem"}) {
    CAPTURE(std::string(name));
    // The exact status matters: the file must be refused for its content, not because it could not
    // be opened.
    CHECK_EQ(CertStore().Load(AsBytes((vectors / "x509" / name).string()), {.fileAllowed = true}), kDerBadContent);
  }
}

}  // namespace
}  // namespace tamble
