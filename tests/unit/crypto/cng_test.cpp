// The branches of the platform engines that Wine's CNG does not reach, through fakes in the function table.

#include "crypto/platform/cng_names.h"
#include "crypto/platform/crypt32_api.h"
#include "crypto/platform/security_api.h"
#include "crypto/random.h"
#include "unit/crypto/cipher_fixture.h"

namespace tamble {
namespace {

using enum EngineId;
using Mode = CipherMode;

// Fakes return these where a real CNG would refuse, so that the engines see a failing status and
// take their error or fallback path.
constexpr NTSTATUS kNotSupported = static_cast<NTSTATUS>(0xC00000BB);
constexpr NTSTATUS kInvalidParameter = static_cast<NTSTATUS>(0xC000000D);

// A CNG with the CFB and XTS-AES of Windows, computed by the own engine. Like Windows, it overwrites the IV.
struct FakeCng {
  // One type serves both algorithm and key handles. An algorithm object has an empty key. A key
  // object starts as a copy of it, so a property must be set on the algorithm before the key is
  // made, or on the key itself.
  struct Object {
    bool xts = false;
    ULONG messageBlockLength = 1;
    Bytes key;
  };

  // Only the entries used by the tests with this fake are filled. The member realOneAway is
  // constructed before this body runs, so these assignments come after it and are not undone by
  // it.
  FakeCng() {
    CngApi::BCryptOpenAlgorithmProvider = Open;
    CngApi::BCryptCloseAlgorithmProvider = Close;
    CngApi::BCryptGetProperty = GetProperty;
    CngApi::BCryptSetProperty = SetProperty;
    CngApi::BCryptImportKey = Import;
    CngApi::BCryptGenerateSymmetricKey = Generate;
    CngApi::BCryptDestroyKey = Destroy;
    CngApi::BCryptEncrypt = Crypt<kEncrypt>;
    CngApi::BCryptDecrypt = Crypt<kDecrypt>;
  }
  // Each handle from New must have gone through Destroy by now. Tests therefore declare the fake
  // before their holders: locals die in reverse order, and the engines give back their handles
  // first.
  ~FakeCng() { CHECK_EQ(liveObjects, 0); }

  static NTSTATUS New(void** handle, Object object) {
    ++liveObjects;
    *handle = new Object(std::move(object));
    return 0;
  }
  static NTSTATUS WINAPI Destroy(void* handle) {
    --liveObjects;
    delete static_cast<Object*>(handle);
    return 0;
  }
  // Any name but XTS-AES gives an object that computes CFB.
  static NTSTATUS WINAPI Open(void** handle, LPCWSTR name, LPCWSTR, ULONG) {
    return New(handle, {.xts = std::wstring_view(name) == L"XTS-AES"});
  }
  static NTSTATUS WINAPI Close(void* handle, ULONG) { return Destroy(handle); }

  // The answer to every property is the same length. Import then checks that the caller passed
  // that length on with its key object.
  static NTSTATUS WINAPI GetProperty(void*, LPCWSTR, PUCHAR value, ULONG, ULONG*, ULONG) {
    StoreLE32(kKeyObjectLength, value);
    return 0;
  }
  // Other properties, the chaining mode among them, are accepted and ignored. A refused
  // MessageBlockLength leaves the object at its default of 1, which is CFB with single-byte
  // feedback.
  static NTSTATUS WINAPI SetProperty(void* handle, LPCWSTR name, PUCHAR value, ULONG, ULONG) {
    if (std::wstring_view(name) != L"MessageBlockLength") return 0;
    if (!knowsMessageBlockLength) return kNotSupported;
    static_cast<Object*>(handle)->messageBlockLength = LoadLE32(value);
    return 0;
  }

  static NTSTATUS WINAPI Generate(void* algorithm, void** key, PUCHAR, ULONG, PUCHAR secret, ULONG length, ULONG) {
    Object object = *static_cast<Object*>(algorithm);
    object.key.assign(secret, secret + length);
    return New(key, object);
  }
  // The blob is a header followed by the raw key. With a 12-byte header and a 32-byte key, length
  // is 44 and Generate receives the last 32 bytes.
  static NTSTATUS WINAPI Import(void* algorithm, void*, LPCWSTR, void** key, PUCHAR, ULONG objectLength, PUCHAR blob,
                                ULONG length, ULONG) {
    CHECK_EQ(objectLength, kKeyObjectLength);
    constexpr size_t kHeader = sizeof(BCRYPT_KEY_DATA_BLOB_HEADER);
    return Generate(algorithm, key, nullptr, 0, blob + kHeader, length - kHeader, 0);
  }

  // The signature of the table entry has no room for a direction, so each direction gets its own
  // instance.
  template <CipherDirection kDirection>
  static NTSTATUS WINAPI Crypt(void* key, PUCHAR input, ULONG length, void*, PUCHAR iv, ULONG ivLength, PUCHAR output,
                               ULONG, ULONG* produced, ULONG) {
    const Object& object = *static_cast<Object*>(key);
    // XTS takes an 8-byte data unit number, CFB a whole 16-byte block. A 5-byte piece passes with
    // a message block length of 1 and is refused with 16.
    if (ivLength != (object.xts ? 8 : 16) || length % object.messageBlockLength != 0) return kInvalidParameter;
    // The feedback size is in bits and the data unit length in bytes: a message block length of 16
    // gives FeedbackSize=128 and AESXTSDataUnitLength=16. The number in the IV is read as
    // little-endian.
    const std::string settings = "FeedbackSize=" + std::to_string(8 * object.messageBlockLength) +
                                 ",AESXTSDataUnitLength=" + std::to_string(object.messageBlockLength) +
                                 ",AESXTSInitialTweak=" + std::to_string(LoadLE64(iv));
    CryptoComponent own;
    ByteBuffer result;
    REQUIRE_OK(own.CreateCipher(
        kAes,
        {object.key, {iv, object.xts ? 0 : ivLength}, kDirection, object.xts ? Mode::kXts : Mode::kCfb, {}, settings},
        Provider::kOwn));
    // The result goes to a buffer of its own first, so input and output may be the same memory.
    REQUIRE_OK(own.Cipher()->Encrypt({input, length}, result));
    std::copy(result.begin(), result.end(), output);
    // Done last, since the IV was still being read above. An engine that relied on this buffer for
    // its next piece would now differ from the own engine.
    std::fill_n(iv, ivLength, 0xee);
    *produced = length;
    return 0;
  }

  static constexpr ULONG kKeyObjectLength = 2000;
  static inline int liveObjects = 0;
  // Shared by all instances, so a test that changes it must put it back, as ScopedValue does.
  static inline bool knowsMessageBlockLength = true;
  ScopedEmptyCngApi realOneAway;
};

// The expected bytes come from the own engine in one piece, then the chosen provider must
// reproduce them in small ones. The last check matters with kDefault: after a silent fallback, the
// own engine would merely have been compared with itself.
void CheckAgainstOwnEngine(const CipherParameters& parameters, Provider provider, ByteView message, size_t piece) {
  CryptoComponent holder;
  REQUIRE_OK(holder.CreateCipher(kAes, parameters, Provider::kOwn));
  const Bytes expected = FromHex(RunInPieces(*holder.Cipher(), message, kMaxSize));
  CheckCipher(kAes, parameters, provider, message, expected, piece);
  REQUIRE_OK(holder.CreateCipher(kAes, parameters, provider));
  CHECK_EQ(holder.HeldProvider(), Provider::kPlatform);
}

TEST_CASE("cng: CFB and native XTS equal the own engine") {
  const FakeCng fake;
  const Bytes key = KeyOf(32);
  const Bytes iv = IvOf(16);
  CheckAgainstOwnEngine({key, iv, kEncrypt, Mode::kCfb}, Provider::kDefault, kMessage, 16);
  CheckAgainstOwnEngine({key, iv, kEncrypt, Mode::kCfb, CipherPadding::kPkcs7}, Provider::kDefault, kMessage, 16);
  CheckAgainstOwnEngine({key, iv, kEncrypt, Mode::kCfb, {}, "FeedbackSize=8"}, Provider::kDefault, kMessage, 5);
  CheckAgainstOwnEngine({key, iv, kEncrypt, Mode::kCfb, {}, "FeedbackSize=4"}, Provider::kDefault, kMessage, 16);
  // The 160 bytes are five data units of 32, and the tweak passes the 32-bit limit after the
  // first: 4294967295, then 4294967296. Pieces of 64 hold two units each and leave one for the
  // end.
  CheckAgainstOwnEngine({key, {}, kEncrypt, Mode::kXts, {}, "AESXTSInitialTweak=4294967295,AESXTSDataUnitLength=32"},
                        Provider::kPlatform, Counting(160), 64);
}

TEST_CASE("cng: a platform whose CFB feeds back single bytes is used for nothing else") {
  const FakeCng fake;
  const ScopedValue older(FakeCng::knowsMessageBlockLength, false);
  const Bytes key = KeyOf(16);
  const Bytes iv = IvOf(16);
  CheckAgainstOwnEngine({key, iv, kEncrypt, Mode::kCfb, {}, "FeedbackSize=8"}, Provider::kDefault, kMessage, 5);
  CryptoComponent holder;
  // An explicit wish for the platform fails, while the default below quietly takes the own engine.
  CHECK_EQ(holder.CreateCipher(kAes, {key, iv, kEncrypt, Mode::kCfb}, Provider::kPlatform), kPlatformUnavailable);
  REQUIRE_OK(holder.CreateCipher(kAes, {key, iv, kEncrypt, Mode::kCfb}));
  CHECK_EQ(holder.HeldProvider(), Provider::kOwn);
}

TEST_CASE("cng: what only the platform's cipher refuses") {
  CryptoComponent holder;
  ByteBuffer output;
  ByteView input = kMessage;
  REQUIRE_OK(holder.CreateCipher(kAes, {KeyOf(16), IvOf(16)}, Provider::kPlatform));
  CHECK_EQ(holder.Cipher()->Process(input, output, false), kPlatformBadLength);
  // A refused call must not consume any input.
  CHECK_EQ(input.size(), kMessage.size());

  REQUIRE_OK(holder.CreateCipher(kAesGcm, {KeyOf(16), IvOf(12)}));
  // The 8-byte IV is 64 bits. A rekey has to be refused by the engine already held, which took the
  // 12-byte IV at creation.
  CHECK_EQ(holder.RekeyCipher({IvOf(8), 16}), kNotOfferedByProvider);
  CHECK_EQ(holder.ErrorText(), "Invalid IV size: Windows CNG requires that the IV size for AES-GCM must be 96 bits.");
}

TEST_CASE("cng: an HMAC restarts on a Windows without reusable hash objects") {
  // Saved before the table entry is replaced below. It is static because a member of a local
  // struct cannot use automatic variables of the function.
  static const auto realCreateHash = CngApi::BCryptCreateHash;
  struct Fake {
    static NTSTATUS WINAPI CreateHash(void* algorithm, void** hash, PUCHAR object, ULONG objectLength, PUCHAR secret,
                                      ULONG secretLength, ULONG flags) {
      return flags != 0 ? kInvalidParameter
                        : realCreateHash(algorithm, hash, object, objectLength, secret, secretLength, 0);
    }
  };
  const ScopedValue fake(CngApi::BCryptCreateHash, Fake::CreateHash);
  CryptoComponent holder;
  REQUIRE_OK(holder.CreateHmac(kHmacSha1, AsBytes("Jefe"), Provider::kPlatform));
  // There is no reset between the rounds: the Update after a finished message must begin a new one
  // under the same key.
  for (int message = 0; message < 2; ++message) {
    REQUIRE_OK(holder.Hmac()->Update(AsBytes("what do ya want for nothing?"), true));
    CHECK_EQ(ToHex(holder.Hmac()->Mac()), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
  }
}

TEST_CASE("cng: without its generator, random bytes come from one CryptoAPI container, made on first use") {
  static std::vector<std::string> calls;
  struct Fake {
    static BOOL WINAPI Acquire(HCRYPTPROV* provider, LPCSTR container, LPCSTR, DWORD, DWORD flags) {
      calls.push_back(container + std::to_string(flags));
      *provider = 42;
      // Opening an existing container fails and only creating one succeeds, which forces the
      // second attempt.
      return flags == CRYPT_NEWKEYSET;
    }
    static BOOL WINAPI Generate(HCRYPTPROV provider, DWORD length, BYTE* bytes) {
      // Each byte is the handle value 42, the character '*', which proves that the acquired
      // provider was the one used.
      std::fill_n(bytes, length, provider);
      return TRUE;
    }
    static BOOL WINAPI Release(HCRYPTPROV provider, DWORD) {
      calls.push_back("release " + std::to_string(provider));
      return TRUE;
    }
  };
  {
    const ScopedEmptyCngApi noCng;
    CngApi::CryptAcquireContextA = Fake::Acquire;
    CngApi::CryptGenRandom = Fake::Generate;
    CngApi::CryptReleaseContext = Fake::Release;
    ByteBuffer bytes;
    REQUIRE_OK(RandomBytes(1, bytes));
    REQUIRE_OK(RandomBytes(2, bytes));
    CHECK_EQ(bytes.Text(), "**");
  }
  // The first request opens, then creates. The second adds no call, and the release comes by the
  // end of the block above.
  CHECK(calls == std::vector<std::string>{"_BJE_UUA_0", "_BJE_UUA_8", "release 42"});
}

TEST_CASE("cng: unbound functions fail as their families do") {
  CHECK(Crypt32Api::CertOpenStore);
  CHECK(SecurityApi::InitializeSecurityContextA);
  const ScopedEmptyCngApi noCng;
  // After unloading, the entries can still be called: they report failure in the way of their own
  // family, here a null store and a security status.
  Crypt32Api::Unload();
  SecurityApi::Unload();
  NCRYPT_PROV_HANDLE provider = 0;
  CHECK_EQ(AcquireKeyStorageProvider(provider), kFailed);
  CHECK_OK(FreeNCryptObject(provider));
  CHECK(Crypt32Api::CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr) == nullptr);
  CHECK_EQ(SecurityApi::FreeContextBuffer(nullptr), SEC_E_UNSUPPORTED_FUNCTION);
  // Other tests share these tables, so they are loaded again.
  Crypt32Api::Load();
  SecurityApi::Load();
}

TEST_CASE("cng: a hash that the platform does not know is never signed raw") {
  const wchar_t* identifier = L"";
  CHECK_EQ(CngHashAlgorithmName("SHA224", identifier), kNotOfferedByProvider);
  REQUIRE_OK(CngHashAlgorithmName("", identifier));
  CHECK(std::wstring_view(identifier) == L"SHA1");
  // Success with a null identifier means a signature without a hash identifier. An unknown hash
  // must therefore return an error and not null, or it would be signed in that form.
  REQUIRE_OK(CngHashAlgorithmName("md5sha1", identifier));
  CHECK(identifier == nullptr);
}

}  // namespace
}  // namespace tamble
