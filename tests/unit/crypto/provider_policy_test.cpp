/*
 * Asks a CryptoComponent for hash, HMAC and cipher engines and checks whether the own code or the
 * platform's library ends up serving the request. A Request carries the algorithm, the wished
 * provider and the process-wide switches, which it sets just around the creation call. Its result
 * is turned into a short text and compared with a table, once with the platform's libraries and
 * once without. The second test sends two requests to one holder to see whether the first engine
 * survives.
 */
#include <optional>

#include "unit/crypto/cipher_fixture.h"

namespace tamble {
namespace {

using enum EngineId;
using enum Provider;
using Mode = CipherMode;

enum Kind { kHash, kHmac, kCipher };
// Bits to be joined with |, which gives an int, hence the type of Request::switches. For example,
// kFips | kAllow3Des is 6.
enum Switches { kPlain = 0, kInternal = 1, kFips = 2, kAllow3Des = 4 };

struct Request {
  Kind kind;
  EngineId id;
  Provider provider;
  int switches = kPlain;
  size_t keyLength = 16;
  size_t ivLength = 16;
  Mode mode = Mode::kDefault;
  const char* settings = "";

  // Sets all three switches, also those that are off, so a row doesn't depend on the settings
  // around it. They last until the return, after the engine has been made.
  Status Make(CryptoComponent& holder) const {
    const ScopedValue internal(ProcessSettings::UseInternalCryptoAPI, (switches & kInternal) != 0);
    const ScopedValue fips(ProcessSettings::UseFIPSCompliantAPI, (switches & kFips) != 0);
    const ScopedValue tripleDes(ProcessSettings::Allow3DESInFIPS, (switches & kAllow3Des) != 0);
    if (kind == kHash) return holder.CreateHash(id, provider);
    if (kind == kHmac) return holder.CreateHmac(id, KeyOf(keyLength), provider);
    return holder.CreateCipher(id, {.key = KeyOf(keyLength), .iv = IvOf(ivLength), .mode = mode, .settings = settings},
                               provider);
  }
};

// Gives "own" or "platform" on success, otherwise the status code, followed by a space and the
// error text if there is one. A bare "600" therefore also checks that no text was set.
std::string Outcome(const Request& request) {
  CryptoComponent holder;
  const Status status = request.Make(holder);
  if (status.Ok()) return holder.HeldProvider() == kOwn ? "own" : "platform";
  return std::to_string(status.Code()) + (holder.ErrorText().empty() ? "" : " ") + std::string(holder.ErrorText());
}

TEST_CASE("policy: who serves a request, with the platform's libraries and without them") {
  constexpr char kNoSuchMode[] = "9998 The cipher mode is not supported in Windows CNG implementation.";
  // A row with one result expects it with and without the libraries. The table shows the order of
  // the rules: FIPS mode overrides both kOwn and kInternal, a named kPlatform overrides kInternal,
  // and just an unnamed provider may fall back to the own code. Provider{7} is treated like
  // kDefault. An empty HMAC key or a 16-byte GCM IV moves a default request to the own code, but
  // FIPS mode keeps the empty key on the platform.
  const struct {
    Request request;
    const char* withPlatform;
    const char* withoutPlatform = withPlatform;
  } kCases[] = {
      {{kHash, kSha256, kDefault}, "platform", "own"},
      {{kHash, kSha256, Provider{7}}, "platform", "own"},
      {{kHash, kSha256, kOwn}, "own"},
      {{kHash, kSha256, kDefault, kInternal}, "own"},
      {{kHash, kSha256, kPlatform, kInternal}, "platform", "600"},
      {{kHash, kMd5, kDefault}, "own"},
      {{kHash, kMd5, kPlatform}, "600"},
      {{kHash, HashIdFromName("Keccak-256"), kDefault}, "9998"},
      {{kHash, kHmacSha1, kOwn}, "9998"},
      {{kHash, kSha1, kOwn, kFips | kInternal}, "platform", "600"},
      {{kHash, kSha224, kOwn, kFips}, "600"},
      {{kHash, kMd5, kOwn, kFips}, "9999"},
      {{kHash, kSha3_256, kOwn, kFips}, "9999"},

      {{kHmac, kHmacSha384, kDefault}, "platform", "own"},
      {{kHmac, kHmacSha384, kDefault, kPlain, 0}, "own"},
      {{kHmac, kHmacSha384, kDefault, kFips, 0}, "platform", "600"},
      {{kHmac, kHmacSha224, kDefault}, "own"},
      {{kHmac, kHmacSha224, kDefault, kFips}, "600"},
      {{kHmac, kHmacMd5, kDefault, kFips}, "9999"},
      {{kHmac, HmacIdFromName("HMAC-SHA-256"), kDefault}, "9998"},
      {{kHmac, HmacIdFromName("SHA1HMAC"), kDefault}, "9998"},
      {{kHmac, HmacIdFromName("xSHA1"), kDefault}, "9998"},

      {{kCipher, kAes, kDefault, kPlain, 16, 16, Mode::kCbc}, "platform", "own"},
      {{kCipher, kAes, kDefault, kPlain, 16, 16, Mode::kCtr}, "platform", "own"},
      {{kCipher, kAes, kDefault, kInternal, 16, 16, Mode::kCbc}, "own"},
      {{kCipher, kAes, kDefault}, "own"},
      {{kCipher, kAes, kDefault, kPlain, 16, 16, Mode::kCts}, "own"},
      {{kCipher, kAes, kDefault, kPlain, 32, 16, Mode::kXts}, "own"},
      {{kCipher, kAes, kPlatform, kPlain, 16, 16, Mode::kOfb}, kNoSuchMode},
      {{kCipher, kAes, kOwn, kFips, 16, 16, Mode::kCts}, kNoSuchMode},
      {{kCipher, kAes, kPlatform, kPlain, 16, 16, Mode::kOcb}, "604", "600"},
      {{kCipher, kAes, kOwn, kFips}, "platform", "600"},
      {{kCipher, kAesGcm, kDefault, kPlain, 16, 12}, "platform", "own"},
      {{kCipher, kAesGcm, kDefault, kPlain, 16, 16}, "own"},
      {{kCipher, kAesGcm, kDefault, kPlain, 16, 12, {}, "AESGCMSkipVerifyAuthTag=true"}, "own"},
      {{kCipher, kAesGcm, kDefault, kPlain, 16, 12, {}, "TeaRounds=32, aesgcmskipverifyauthtag = Yes"}, "own"},
      {{kCipher, kAesGcm, kDefault, kPlain, 16, 12, {}, "XAESGCMSkipVerifyAuthTag=true"}, "platform", "own"},
      {{kCipher, kAesGcm, kDefault, kPlain, 16, 12, {}, "AESGCMSkipVerifyAuthTag=false"}, "platform", "own"},
      {{kCipher, kTripleDes, kDefault, kPlain, 24, 8, Mode::kCbc}, "platform", "own"},
      {{kCipher, kTripleDes, kOwn, kFips | kAllow3Des, 24, 8}, "platform", "600"},
      {{kCipher, kTripleDes, kOwn, kFips}, "9999 The symmetrical algorithm 3des is not supported in FIPS mode."},
      {{kCipher, kDes, kOwn, kFips | kAllow3Des}, "9999 The symmetrical algorithm des is not supported in FIPS mode."},
      {{kCipher, kTwofish, kDefault, kPlain, 16, 16, Mode::kCbc}, "own"},
      {{kCipher, kTwofish, kPlatform}, "600"},
      {{kCipher, CipherIdFromName("aes-cbc"), kDefault}, "9998"},
      {{kCipher, CipherIdFromName(""), kDefault, kFips},
       "9999 The symmetrical algorithm  is not supported in FIPS mode."},
      {{kCipher, kSha1, kPlatform}, "600"},
  };
  // In a build without a platform provider both rounds are false and use the second column.
  for (const bool loaded : {kHasPlatformProvider, false}) {
    // An optional, because the object must outlive the if below and stay in force for all rows.
    std::optional<ScopedEmptyCngApi> noPlatform;
    if (!loaded) noPlatform.emplace();
    for (const auto& row : kCases) {
      INFO("row ", &row - kCases, ", libraries loaded: ", loaded);
      CHECK_EQ(Outcome(row.request), std::string(loaded ? row.withPlatform : row.withoutPlatform));
    }
  }
}

TEST_CASE("policy: an engine is kept only for the same algorithm and the same named provider") {
  CryptoComponent holder;
  // A kept hash engine still shows its last digest.
  const auto keepsEngine = [&](const Request& first, const Request& second) {
    REQUIRE_OK(first.Make(holder));
    REQUIRE_OK(holder.Hash()->Update({}, true));
    second.Make(holder).Ignore();
    return holder.Hash() != nullptr && holder.Hash()->DigestLength() > 0;
  };
  CHECK(keepsEngine({kHash, kSha1, kOwn}, {kHash, kSha1, kOwn}));
  // FIPS mode refuses MD5 before the holder is touched, so the SHA-1 engine stays.
  CHECK(keepsEngine({kHash, kSha1, kOwn}, {kHash, kMd5, kOwn, kFips}));
  CHECK_EQ(holder.HeldEngineId(), kSha1);
  // Same algorithm and same named provider, but FIPS mode turns kOwn into the platform, so the own
  // engine can't be kept.
  CHECK_FALSE(keepsEngine({kHash, kSha1, kOwn}, {kHash, kSha1, kOwn, kFips}));
  // With kDefault the engine is made anew even for the same algorithm.
  CHECK_FALSE(keepsEngine({kHash, kMd5, kDefault}, {kHash, kMd5, kDefault}));
  CHECK_FALSE(keepsEngine({kHash, kSha1, kOwn}, {kHash, kMd5, kOwn}));
  CHECK(holder.Hmac() == nullptr);
  CHECK_EQ(holder.RekeyCipher({}), kNotOfferedByProvider);
}

}  // namespace
}  // namespace tamble
