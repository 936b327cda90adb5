/*
 * Runs CryptoApiKeyContainer and DeleteStoreKeyContainers against the platform's CryptoAPI, with
 * one container name for the whole process, and swaps single entries of the function tables where
 * a failure or an order of calls matters. The store tests build a memory store whose certificate
 * names a key, hand it over and then look at what is left. Containers on disk outlive the handles
 * to them, so a test that creates one also has to delete it.
 */
#include <random>

#include "crypto/platform/crypt32_api.h"
#include "fake_cng.h"
#include "pk/platform/crypto_api_blobs.h"
#include "pk/platform/crypto_api_key_container.h"
#include "test_keys.h"

namespace tamble {
namespace {

// Its name does not tell its type.
constexpr DWORD kProviderType = PROV_RSA_SCHANNEL;
constexpr char kProviderText[] = MS_DEF_RSA_SCHANNEL_PROV_A ":12";

template <class Entry, class Lambda>
ScopedValue<Entry> Replaced(Entry& entry, Lambda lambda) {
  return {entry, StandInFor(entry, lambda)};
}

// Never that of an earlier run, which may have left its container behind.
std::string ContainerName() {
  static const std::string name = "tamble-test-" + std::to_string(std::random_device()());
  return name;
}

bool Exists(DWORD keySet) {
  CryptoHandle<HCRYPTPROV, CngApi::CryptReleaseContext, 0> provider;
  return CngApi::CryptAcquireContextA(provider.Receive(), ContainerName().c_str(), MS_DEF_RSA_SCHANNEL_PROV_A,
                                      kProviderType, keySet);
}

// A store with one bare certificate, whose key is said to be in the container.
HCERTSTORE StoreWithKeyIn(DWORD keySet, std::wstring container, std::wstring provider, DWORD providerType) {
  const auto der = FromHex(
      "3045 3036 020101 3003 06012a 3000 301e 170d3230303130313030303030305a 170d3330303130313030303030305a"
      "3000 3008 3003 06012a 030100 3003 06012a 0306000102030405");
  HCERTSTORE store = Crypt32Api::CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
  PCCERT_CONTEXT certificate = nullptr;
  REQUIRE(Crypt32Api::CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), der.size(),
                                                       CERT_STORE_ADD_ALWAYS, &certificate));
  // A parameter makes the property longer than any fixed buffer.
  auto filler = Repeated(2000, 0);
  CRYPT_KEY_PROV_PARAM parameter{PP_NAME, filler.data(), filler.size(), 0};
  // The structure points into the strings and the filler, which end with this function; the
  // returned store relies on the property being copied when it is set.
  const CRYPT_KEY_PROV_INFO info{container.data(), provider.data(), providerType, keySet, 1,
                                 &parameter,       AT_KEYEXCHANGE};
  REQUIRE(Crypt32Api::CertSetCertificateContextProperty(certificate, CERT_KEY_PROV_INFO_PROP_ID, 0, &info));
  Crypt32Api::CertFreeCertificateContext(certificate);
  return store;
}

HCERTSTORE StoreWithKeyIn(DWORD keySet) {
  const std::string name = ContainerName();
  return StoreWithKeyIn(keySet, {name.begin(), name.end()}, MS_DEF_RSA_SCHANNEL_PROV_W, kProviderType);
}

TEST_CASE("a provider's text gives its name and type") {
  // AES is looked for before DSS, with regard to case, and the type is 1 when neither is found. A
  // number after the colon beats both and is cut from the name: "x AES:13" gives 13, not 24.
  const std::tuple<const char*, const char*, DWORD> cases[] = {{"x AES DSS", "x AES DSS", 24},
                                                               {"", "", 1},
                                                               {"x DSS", "x DSS", 3},
                                                               {"x aes", "x aes", 1},
                                                               {"x AES:13", "x AES", 13}};
  CryptoApiKeyContainer container;
  for (const auto& [text, name, type] : cases) {
    REQUIRE_OK(container.SetProvider(text));
    CHECK_EQ(container.ProviderName(), name);
    CHECK_EQ(container.ProviderType(), type);
  }
}

TEST_CASE("a key container is created, takes our RSA blob and is deleted without a trace") {
  CryptoApiKeyContainer container;
  CHECK_EQ(container.Acquire(kProviderText, ContainerName(), 0, false), Status(StatusArea::kPublicKey, 221));
  REQUIRE_OK(container.Acquire(kProviderText, ContainerName(), 0, true));
  ByteBuffer blob;
  REQUIRE_OK(RsaKeyPartsToCryptoApiBlob(TestRsaKey(), blob));
  // Without CRYPT_EXPORTABLE the provider would refuse the export that follows.
  REQUIRE(CngApi::CryptImportKey(container.ProviderHandle(), blob.Data(), blob.Length(), 0, CRYPT_EXPORTABLE,
                                 container.ReceiveKey()));
  std::vector<uint8_t> exported(blob.Length());
  DWORD length = exported.size();
  CHECK(CryptExportKey(container.KeyHandle(), 0, PRIVATEKEYBLOB, 0, exported.data(), &length));
  CHECK_EQ(ToHex(exported), ToHex(blob));

  {
    // The key can be destroyed only while its provider lives.
    static bool destroyed;
    // The lambda calls the platform's function directly; going through the CngApi entry would call
    // the lambda again.
    const auto watch =
        Replaced(CngApi::CryptDestroyKey, [](HCRYPTKEY key) -> BOOL { return destroyed = CryptDestroyKey(key); });
    const auto order = Replaced(CngApi::CryptReleaseContext, [](HCRYPTPROV provider, DWORD flags) -> BOOL {
      CHECK(destroyed);
      return CryptReleaseContext(provider, flags);
    });
    container.Release();
  }
  CHECK(Exists(0));
  // With CRYPT_DELETEKEYSET the call deletes the container instead of opening it, so no handle may
  // be left to release.
  REQUIRE_OK(container.Acquire(kProviderText, ContainerName(), CRYPT_DELETEKEYSET, false));
  CHECK_EQ(container.ProviderHandle(), 0);
  CHECK_FALSE(Exists(0));
}

TEST_CASE("closing a temporary store deletes exactly the containers that its certificates name") {
  REQUIRE_OK(CryptoApiKeyContainer().Acquire(kProviderText, ContainerName(), CRYPT_MACHINE_KEYSET, true));
  // Only the machine's container was made, so this request without the machine flag has to find
  // that one.
  CHECK_OK(CryptoApiKeyContainer().Acquire(kProviderText, ContainerName(), 0, false));
  DeleteStoreKeyContainers(false, StoreWithKeyIn(CRYPT_MACHINE_KEYSET));
  {
    const auto stuck = Replaced(Crypt32Api::CertDeleteCertificateFromStore, [](auto certificate) -> BOOL {
      return !Crypt32Api::CertFreeCertificateContext(certificate);
    });
    DeleteStoreKeyContainers(true, StoreWithKeyIn(0));
  }
  CHECK(Exists(CRYPT_MACHINE_KEYSET));
  DeleteStoreKeyContainers(true, StoreWithKeyIn(CRYPT_MACHINE_KEYSET));
  CHECK_FALSE(Exists(CRYPT_MACHINE_KEYSET));
}

TEST_CASE("closing a temporary store deletes a container whose name no code page holds") {
  static std::wstring deleted;
  const auto acquire = Replaced(CngApi::CryptAcquireContextW, [](auto, auto name, auto, auto, auto flags) -> BOOL {
    if (flags == CRYPT_DELETEKEYSET) deleted = name;
    return TRUE;
  });
  DeleteStoreKeyContainers(true, StoreWithKeyIn(0, L"\u043A\u9375", MS_DEF_RSA_SCHANNEL_PROV_W, kProviderType));
  CHECK((deleted == L"\u043A\u9375"));
}

TEST_CASE("closing a temporary store deletes a key that CNG stores, and frees its handles whichever call fails") {
  for (const DWORD keySet : {0, CRYPT_MACHINE_KEYSET}) {
    // With 0 no call fails; 1 to 3 make one call each fail, and the key must then stay. The end of
    // each pass checks the handles.
    for (const int failingCall : {0, 1, 2, 3}) {
      FakeCng fake(failingCall);
      // The same name exists for the user and the machine, so the key set in the certificate
      // decides which one goes: three keys become two.
      fake.storedKeys = {{L"imported", false}, {L"imported", true}, {L"other", false}};
      // Provider type 0 marks a key of CNG rather than of CryptoAPI.
      DeleteStoreKeyContainers(true, StoreWithKeyIn(keySet, L"imported", MS_KEY_STORAGE_PROVIDER, 0));
      CHECK_EQ(fake.storedKeys.size(), failingCall == 0 ? 2 : 3);
      CHECK_EQ(fake.storedKeys.contains({L"imported", keySet != 0}), failingCall != 0);
    }
  }
}

}  // namespace
}  // namespace tamble
