/*
 * Checks how text and bit-mask settings for TLS are validated and turned into codes. Validators
 * for lists store or reject the caller's text, separate readers turn it into codes, and the
 * remaining cases cover protocol bits and the choice of host names for SNI.
 */
#include "tls/tls_settings.h"

#include "support/test.h"
#include "tls/named_group.h"
#include "tls/signature_scheme.h"

namespace tamble {
namespace {

TEST_CASE("a list setting is stored as given, or not at all") {
  // A marker value, which shows below that a failed check leaves the old setting in place.
  ByteBuffer setting = BufferOf("before");
  CHECK(ValidateGroupList("ecdhe_secp256r1,ecdhe_x25519", false, setting) == kFailed);
  CHECK(ValidateSignatureSchemeList("ed25519,ed1", setting) == kFailed);
  CHECK(setting.Text() == "before");

  CHECK_OK(ValidateGroupList(" ecdhe_x448 , ffdhe_2048 ", true, setting));
  CHECK(setting.Text() == " ecdhe_x448 , ffdhe_2048 ");
  // A list of nothing but spaces is stored as empty, while the spaces around names above are kept.
  CHECK_OK(ValidateGroupList("  ", true, setting));
  CHECK(setting.IsEmpty());

  CodeList codes;
  // Passing this check with false does not mean that GroupCodes can read the list: it refuses this
  // name without the ecdhe_ prefix.
  CHECK_OK(ValidateGroupList("secp384r1", false, setting));
  CHECK(GroupCodes(setting.Text(), codes) == kFailed);
}

TEST_CASE("TLS12SignatureAlgorithms takes pairs of known names") {
  ByteBuffer setting;
  ByteBuffer error;
  // In turn: no signature part, an unknown signature, upper case, and one part too many. The valid
  // pair in front does not save the list, and the error names only the bad piece.
  for (const std::string piece : {"sha1", "sha256-foo", "SHA256-RSA", "sha1-rsa-dsa"}) {
    CHECK(ValidateTls12SignatureAlgorithms("sha256-rsa," + piece, setting, error) == kTlsInvalidSetting);
    CHECK(error.Text() == "Invalid TLS12SignatureAlgorithms value '" + piece + "'.");
  }
  CHECK_OK(ValidateTls12SignatureAlgorithms("all-anonymous", setting, error));
  CHECK(error.IsEmpty());

  CodeList pairs;
  // The reader is more lenient than the validator: it ignores case, allows spaces around the
  // hyphen and skips unknown entries. The high byte of a code is the hash and the low byte the
  // signature, so sha256 (4) with rsa (1) gives 0x0401.
  REQUIRE_OK(Tls12SignatureAlgorithmCodes("SHA256-RSA, bad, sha1 - dsa", pairs));
  CHECK(std::vector(pairs.begin(), pairs.end()) == std::vector<uint16_t>{0x0401, 0x0202});

  CHECK(IsTls12SignatureAlgorithmAllowed("sha256-rsa,sha1-ecdsa", "sha1", "ecdsa"));
  // Both sha1 and rsa occur in the list, but not as a pair, so the combination is refused.
  CHECK_FALSE(IsTls12SignatureAlgorithmAllowed("sha256-rsa,sha1-ecdsa", "sha1", "rsa"));
  CHECK(IsTls12SignatureAlgorithmAllowed("all-rsa", "md5", "rsa"));
  CHECK_FALSE(IsTls12SignatureAlgorithmAllowed("", "sha256", "rsa"));
}

TEST_CASE("a connection does not start with an unknown suite, or with SSL on our own engine") {
  ByteBuffer error;
  CHECK_OK(ValidateEnabledCipherSuites(IsKnownCipherSuiteName, "*", error));
  CHECK(ValidateEnabledCipherSuites(IsKnownCipherSuiteName, "TLS_AES_128_GCM_SHA256;RC5", error) == kTlsInvalidSetting);
  CHECK(error.Text() == "Invalid SSLEnabledCipherSuites Value: RC5.");

  Component component;
  CHECK_OK(CheckSslProtocolsForInternalEngine(0, true, 0xFFFF, component));
  CHECK_OK(CheckSslProtocolsForInternalEngine(1, true, 0x3FC0, component));
  // 0x0FC4 is TLS 1.0 to 1.2 (0x0FC0) plus 0x4, so a single SSL 2.0 bit is enough for a refusal.
  CHECK(CheckSslProtocolsForInternalEngine(1, true, 0x0FC4, component) == kTlsUnsupported);
  CHECK(component.ErrorText() == "Unsupported SSL protocol enabled: SSL 2.0");
}

TEST_CASE("a version needs both of its bits") {
  ByteBuffer text;
  // 0x1FF0 holds both bits of SSL 3.0 to TLS 1.2 but only 0x1000 of the TLS 1.3 pair 0x3000, so
  // TLS 1.3 is not listed.
  REQUIRE_OK(EnabledVersionsText(0x1FF0, text));
  CHECK(text.Text() == "Enabling TLS versions: TLS1.2 TLS1.1 TLS1.0 SSL3.0");
  CHECK(HighestLegacyVersion(kTls13Bits) == kTls12);
  // 0x07C0 has only 0x0400 of the TLS 1.2 pair 0x0C00, which leaves TLS 1.1 as the highest.
  CHECK(HighestLegacyVersion(0x07C0) == kTls11);
  CHECK(HighestLegacyVersion(kSsl30Bits) == 0);
}

TEST_CASE("names go into server_name and addresses do not") {
  // A name needs no dot, and one made only of hex digits, such as cafe, is still a name.
  for (const char* host : {"localhost", "cafe", "a.b", "::ffff:1.2.3.4"}) CHECK_MESSAGE(IsHostNameForSni(host), host);
  for (const char* host : {"", "192.168.1.1", "::1", "fe80::1"}) CHECK_FALSE_MESSAGE(IsHostNameForSni(host), host);
}

}  // namespace
}  // namespace tamble
