#include "tls/cipher_suite.h"

#include "support/test.h"
#include "tls/cipher_suite_text.h"

namespace tamble {
namespace {

using Codes = std::vector<uint16_t>;

Codes Offer(std::string_view enabled, uint16_t maxVersion = kTls13, uint32_t mask = 0xFFFF, bool allowExport = false) {
  CodeList codes;
  REQUIRE_OK(FilterClientHelloSuites(enabled, maxVersion, allowExport, mask, codes));
  return {codes.begin(), codes.end()};
}

std::string TextOf(uint32_t code) {
  ByteBuffer text;
  REQUIRE_OK(CipherSuiteText(code, text));
  return text.CString();
}

TEST_CASE("a hello offers the suites that the setting, the versions and the export switch admit") {
  CHECK(Offer("*").size() == 45);
  CHECK(Offer("") == Offer("*"));
  CHECK(Offer("*", kTls12).size() == 42);
  CHECK(Offer("*", kTls11).size() == 18);
  CHECK(Offer("*", kTls13, kTls13Bits) == Codes{0x1302, 0x1303, 0x1301});
  CHECK(Offer("tls_rsa_with_aes_128_cbc_sha ; NONSENSE;;TLS_AES_128_GCM_SHA256") == Codes{0x002F, 0x1301});
  CHECK(Offer("TLS_RSA_EXPORT_WITH_DES40_CBC_SHA").empty());
  CHECK(Offer("TLS_RSA_EXPORT_WITH_DES40_CBC_SHA", kTls10, 0xFFFF, true) == Codes{0x0008});
  for (const uint16_t code : Offer("*")) CHECK_FALSE(FindCipherSuiteByCode(code)->IsAnonymous());
}

TEST_CASE("FIPS mode knows only the approved suites") {
  ScopedValue fips(ProcessSettings::UseFIPSCompliantAPI, true);
  const char* named = "TLS_RSA_WITH_3DES_EDE_CBC_SHA;TLS_CHACHA20_POLY1305_SHA256;tls_aes_128_gcm_sha256";
  ByteBuffer expanded;
  CHECK(Offer("*").size() == 17);
  CHECK(Offer(named) == Codes{0x1301});

  ScopedValue with3Des(ProcessSettings::Allow3DESInFIPS, true);
  CHECK(Offer("*").size() == 20);
  REQUIRE_OK(ExpandCipherSuiteList(named, expanded));
  CHECK(expanded.Text() == "TLS_RSA_WITH_3DES_EDE_CBC_SHA;TLS_AES_128_GCM_SHA256");
}

TEST_CASE("each row of the catalogue agrees with its registered name") {
  CHECK(AllCipherSuites().size() == 77);
  for (const CipherSuite& suite : AllCipherSuites()) {
    const std::string_view name = suite.name;
    CAPTURE(name);
    CHECK(StartsWithIgnoreCase(TextOf(suite.code), std::string(name) + " (0x"));
    CHECK(suite.IsAnonymous() == (FindTextIgnoreCase(name, "anon") != kNotFound));
    CHECK(suite.IsExport() == Contains(name, "EXPORT"));
    CHECK(suite.IsEcc() == Contains(name, "ECDH"));
    CHECK(suite.IsDssAuthenticated() == Contains(name, "DSS"));
    CHECK((suite.BlockLength() != 0) == Contains(name, "CBC"));
    CHECK((suite.PrfHashForVersion(kTls12) == TlsHash::kSha384) == name.ends_with("SHA384"));
  }
}

TEST_CASE("suite texts pad the code to whole bytes") {
  CHECK(TextOf(0xC0AF) == "TLS_ECDHE_ECDSA_WITH_AES_256_CCM_8 (0xc0af)");
  CHECK(TextOf(0x0700C0) == "SSL2_DES_192_EDE3_CBC_WITH_MD5 (0x0700c0)");
  CHECK(TextOf(0x00FF) == "Unknown (0x00ff)");
  CHECK(TextOf(0x12345) == "Unknown (0x012345)");
}

}  // namespace
}  // namespace tamble
