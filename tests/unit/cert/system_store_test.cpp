/*
 * Checks certificates against real Windows stores and key containers, using a temporary store of
 * the current user. SystemStore creates that store and owns the Certificate whose imported key the
 * stored RSA entry refers to. The cases select from it by name, and ask Windows through
 * WindowsHasKeyOf whether a context still leads to its private key. Much of this is about
 * lifetime: an imported key disappears with the Certificate that imported it, so the order of
 * Clear, copy and scope end matters.
 */
#include "cert/certificate.h"
#include "cert/platform/cert_handles.h"
#include "fixtures.h"
#include "pk/platform/crypto_api_key_container.h"

namespace tamble {
namespace {

// The caller borrows the context and must not free it: it belongs to the certificate and is good
// only while that lives unchanged.
PCCERT_CONTEXT ContextOf(Certificate& certificate) {
  const void* context = nullptr;
  const Status status = certificate.GetPlatformContext(context);
  REQUIRE_MESSAGE(status.Ok(), certificate.ErrorText());
  return static_cast<PCCERT_CONTEXT>(context);
}

/// Three blocks, so that the key is imported by itself and not as part of a PKCS #12 file.
std::string Pair(const std::string& type) {
  return Fixture(type + ".crt") + Fixture(type + ".key") + Fixture("ed448.crt");
}

std::string ContainerOf(PCCERT_CONTEXT context) {
  // Windows writes one structure and, behind it, the strings it points to. A vector of structures
  // gives the right alignment and spare room for them; if it were too small, the call below would
  // fail.
  std::vector<CRYPT_KEY_PROV_INFO> info(100);
  DWORD size = info.size() * sizeof info[0];
  REQUIRE(Crypt32Api::CertGetCertificateContextProperty(context, CERT_KEY_PROV_INFO_PROP_ID, info.data(), &size));
  // The name points into info, so it is copied before the buffer goes. Narrowing character by
  // character is enough for ASCII names.
  const std::wstring name = info[0].pwszContainerName;
  return {name.begin(), name.end()};
}

/// Whether Windows, given only the context, finds the private key that belongs to the certificate.
bool WindowsHasKeyOf(PCCERT_CONTEXT context) {
  // Released on return, so asking does not keep the key container open.
  CryptoHandle<HCRYPTPROV, CngApi::CryptReleaseContext, 0> provider;
  DWORD keySpec = 0;
  // The compare flag makes Windows match the container's public key with the certificate's, so a
  // container holding some other key does not count.
  return Crypt32Api::CryptAcquireCertificatePrivateKey(context, CRYPT_ACQUIRE_COMPARE_KEY_FLAG, nullptr,
                                                       provider.Receive(), &keySpec, nullptr);
}

/// A store of the current user with an EC certificate, and then an RSA one whose key is in a container.
class SystemStore {
 public:
  // The store persists under its name after this handle closes, and Select opens it again by that
  // name. ec may go at the end, since its entry has no key, but keyHolder has to stay.
  SystemStore() {
    REQUIRE_OK(keyHolder.Load(AsBytes(Pair("rsa"))));
    Certificate ec;
    REQUIRE_OK(ec.LoadEncoded(AsBytes(Fixture("server.der"))));
    const CertStoreHandle store(Open(0));
    for (Certificate* certificate : {&keyHolder, &ec}) {
      REQUIRE(Crypt32Api::CertAddCertificateContextToStore(store.Get(), ContextOf(*certificate),
                                                           CERT_STORE_ADD_REPLACE_EXISTING, nullptr));
    }
  }
  // With the delete flag the call removes the store and returns no handle to close. It runs before
  // the members are destroyed, so the store goes before the key it refers to.
  ~SystemStore() { Open(CERT_STORE_DELETE_FLAG); }

  Status Select(Certificate& certificate, std::string_view subject, bool needsKey = false) const {
    return certificate.SetStore(AsBytes(name), {}, subject, StoreType::kUser, needsKey);
  }

  Certificate keyHolder;

 private:
  HCERTSTORE Open(DWORD flags) const {
    return Crypt32Api::CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER | flags,
                                     name.c_str());
  }

  // The process id keeps test runs at the same time apart. The initializer runs before the
  // constructor's body, which already needs the name.
  const std::string name = "TambleTest" + std::to_string(GetCurrentProcessId());
};

TEST_CASE("a Certificate is found in a system store") {
  const SystemStore store;
  const X509Certificate server = FixtureCertificate("server.der");
  const auto thumbprint = [&](const char* hash) { return "Thumbprint=" + std::string(server.Thumbprint(hash).Text()); };
  Certificate certificate;

  // The second subject has its parts in another order and a comma inside quotes, which must not
  // split the value. The others are a bare word, the start of a name and the thumbprints by three
  // hashes.
  for (const std::string& subject :
       {std::string(server.tbs.subject.Text()), std::string(R"(cn=server,C=US,O="Acme, Inc.")"), std::string("Acme"),
        std::string("CN=serv"), thumbprint("MD5"), thumbprint("SHA1"), thumbprint("SHA256")}) {
    CAPTURE(subject);
    CHECK_OK(store.Select(certificate, subject));
    CHECK(server.der.Equals(certificate.GetEncoded()));
  }
  for (const std::string& subject :
       {std::string("CN=nobody"), std::string("CN="), "Thumbprint=" + std::string(40, '0')}) {
    CHECK_EQ(store.Select(certificate, subject), kCertificateNotFound);
    CHECK(certificate.ErrorText().starts_with("The certificate could not be found (0x"));
    // The loop above left a certificate selected; a failed search must clear it rather than leave
    // it in use.
    CHECK(certificate.GetEncoded().empty());
  }

  // The star takes any certificate, but the demand for a key passes over the EC one and leaves the
  // RSA one.
  CHECK_OK(store.Select(certificate, "*", true));
  CHECK(certificate.HasRsaKey());
  // This certificate is in the store that is already open, so loading it keeps that store. The DSA
  // one below is not there, and the store type changes to the loaded data.
  CHECK_OK(certificate.Load(server.der));
  CHECK_EQ(certificate.GetStoreType(), StoreType::kUser);
  CHECK(server.der.Equals(EncodingOf(ContextOf(certificate))));
  CHECK_OK(certificate.Load(AsBytes(Fixture("dsa.der"))));
  CHECK_EQ(certificate.GetStoreType(), StoreType::kPemData);

  CHECK_EQ(certificate.SetStore(AsBytes("NoSuchStore"), {}, "*", StoreType::kMachine), kStoreNotOpened);
  CHECK(certificate.ErrorText().starts_with("The certificate store could not be opened (0x"));
}

TEST_CASE("the key of a system certificate outlives the objects that used it") {
  // Not const, because asking keyHolder for its context needs a mutable object.
  SystemStore store;
  {
    // One object is cleared while its copy is in use, and the copy goes at the end of the block.
    // Neither owns the key container, so the key must still be there afterwards.
    Certificate certificate;
    Certificate copy;
    REQUIRE_OK(store.Select(certificate, "rsa"));
    REQUIRE_OK(copy.CopyFrom(certificate));
    certificate.Clear();
    CHECK(WindowsHasKeyOf(ContextOf(copy)));
  }
  CHECK(WindowsHasKeyOf(ContextOf(store.keyHolder)));
}

TEST_CASE("a key that Windows exports comes along with its certificate") {
  const SystemStore store;
  // Stands in for the Windows export, which is called once without a buffer to learn the size and
  // again to be filled; both calls have to report the same size. The plus turns the lambda into a
  // plain function pointer.
  const ScopedValue<decltype(Crypt32Api::PFXExportCertStore)> fake(
      Crypt32Api::PFXExportCertStore, +[](HCERTSTORE, CRYPT_DATA_BLOB* blob, LPCWSTR, DWORD) WINAPI -> BOOL {
        const std::string pfx = Fixture("empty-password.legacy.pfx");
        blob->cbData = pfx.size();
        if (blob->pbData != nullptr) pfx.copy(reinterpret_cast<char*>(blob->pbData), pfx.size());
        return TRUE;
      });
  Certificate certificate;
  REQUIRE_OK(store.Select(certificate, "rsa"));
  CHECK(certificate.Store().CurrentKey()->Equals(FixtureKey("rsa.key")));
}

TEST_CASE("an imported key is tied to its context, and goes with it") {
  Certificate original;
  Certificate copy;
  REQUIRE_OK(original.Load(AsBytes(Pair("rsa"))));
  // Kept as text, because the context it comes from is gone after Clear.
  const std::string container = ContainerOf(ContextOf(original));
  REQUIRE_OK(copy.CopyFrom(original));
  // A copy gets a container of its own, which is why clearing the original below leaves the copy's
  // key usable.
  CHECK_NE(ContainerOf(ContextOf(copy)), container);
  CHECK(WindowsHasKeyOf(ContextOf(original)));
  // Shows that the container can be opened now, so that the failure after Clear can only mean it
  // was removed.
  CHECK_OK(CryptoApiKeyContainer().Acquire({}, container, 0, false));

  original.Clear();
  CHECK(CryptoApiKeyContainer().Acquire({}, container, 0, false).Failed());
  CHECK(WindowsHasKeyOf(ContextOf(copy)));

  const void* context = nullptr;
  // Loading an Ed25519 pair works; it is the import into a Windows container that fails, and only
  // when the context is asked for.
  REQUIRE_OK(original.Load(AsBytes(Pair("ed25519"))));
  CHECK_EQ(original.GetPlatformContext(context), kStoreNotOpened);
  CHECK(original.ErrorText().starts_with("Could not import key"));
}

TEST_CASE("Windows imports PKCS #12 files, ours included") {
  // The last two rows are PEM with just two blocks, unlike Pair, so key and certificate reach
  // Windows as a PKCS #12 file written here, once with a password and once with an empty one.
  const std::pair<std::string, std::string_view> cases[] = {{Fixture("two-certificates.pfx"), kFixturePassword},
                                                            {Fixture("empty-password.legacy.pfx"), ""},
                                                            {Fixture("rsa.crt") + Fixture("rsa.key"), kFixturePassword},
                                                            {Fixture("rsa.crt") + Fixture("rsa.key"), ""}};
  for (const auto& row : cases) {
    CAPTURE(&row - cases);
    Certificate certificate;
    REQUIRE_OK(certificate.SetStore(AsBytes(row.first), row.second, "rsa", StoreType::kAuto));
    CHECK(WindowsHasKeyOf(ContextOf(certificate)));
  }
}

}  // namespace
}  // namespace tamble
