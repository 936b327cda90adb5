#include <atomic>

#include "cert/platform/cert_handles.h"
#include "framework/wide_text.h"
#include "pk/platform/crypto_api_blobs.h"
#include "pk/platform/crypto_api_key_container.h"

namespace tamble {
namespace {

HCERTSTORE ImportPfx(ByteView der, const WideText& password) {
  CRYPT_DATA_BLOB blob{static_cast<DWORD>(der.size()), const_cast<BYTE*>(der.data())};
  for (const DWORD flags : {CRYPT_EXPORTABLE, CRYPT_EXPORTABLE | CRYPT_MACHINE_KEYSET}) {
    HCERTSTORE store = Crypt32Api::PFXImportCertStore(&blob, password.CString(), flags);
    if (store == nullptr && password.IsEmpty()) store = Crypt32Api::PFXImportCertStore(&blob, nullptr, flags);
    if (store != nullptr) return store;
  }
  return nullptr;
}

bool CanAcquirePrivateKey(PCCERT_CONTEXT context) {
  HCRYPTPROV_OR_NCRYPT_KEY_HANDLE key = 0;
  DWORD keySpec = 0;
  BOOL mustFree = FALSE;
  if (!Crypt32Api::CryptAcquireCertificatePrivateKey(context, CRYPT_ACQUIRE_ALLOW_NCRYPT_KEY_FLAG, nullptr, &key,
                                                     &keySpec, &mustFree)) {
    return false;
  }
  if (mustFree && keySpec == CERT_NCRYPT_KEY_SPEC) CngApi::NCryptFreeObject(key);
  if (mustFree && keySpec != CERT_NCRYPT_KEY_SPEC) CngApi::CryptReleaseContext(key, 0);
  return true;
}

Status BuildFromPfx(Component& owner, const CertStore& store, ByteView der, WindowsCertificate& built) {
  WideText password;
  TRY(password.SetAndWiden(store.password.Text()));
  built.importedKeys = CertStoreHandle(ImportPfx(store.CurrentEntry()->pfxDer, password));
  if (!built.importedKeys) return FailWithLastError(owner, "The certificate store could not be opened");

  built.context = FindCertificate(built.importedKeys.Get(), [&](PCCERT_CONTEXT context) {
    return EqualBytes(EncodingOf(context), der) && HasKeyProperty(context);
  });
  if (built.context && CanAcquirePrivateKey(built.context.Get())) return kOk;
  return FailWithLastError(owner, "Cannot acquire private key");
}

/// The tick count, moved on where it would repeat: two keys in one container would overwrite each other.
uint32_t NextContainerNumber() {
  static std::atomic<uint32_t> last{0};
  const uint32_t now = GetTickCount();
  uint32_t previous = last;
  while (!last.compare_exchange_weak(previous, std::max(now, previous + 1))) continue;
  return std::max(now, previous + 1);
}

bool IsWindows2000() { return LOWORD(GetVersion()) == MAKEWORD(5, 0); }

/// Nothing for the types that CryptoAPI does not have.
Status KeyToCryptoApiBlob(const KeyStore& key, ByteBuffer& blob) {
  KeyStore complete;
  TRY(complete.CopyFrom(key));
  TRY(complete.CompleteParts());
  if (key.type == KeyType::kRsa) return RsaKeyPartsToCryptoApiBlob(complete.rsa, blob);
  return key.type == KeyType::kDsa ? DsaKeyPartsToCryptoApiBlob(complete.dsa, blob) : kOk;
}

bool TieToContainer(PCCERT_CONTEXT context, const CryptoApiKeyContainer& container, std::string_view name,
                    DWORD keySpec) {
  WideText containerName;
  WideText providerName;
  if (containerName.SetAndWiden(name).Failed() || providerName.SetAndWiden(container.ProviderName()).Failed()) {
    return false;
  }
  const CRYPT_KEY_PROV_INFO info{
      .pwszContainerName = const_cast<wchar_t*>(containerName.CString()),
      .pwszProvName = providerName.IsEmpty() ? nullptr : const_cast<wchar_t*>(providerName.CString()),
      .dwProvType = container.ProviderType(),
      .dwFlags = container.KeySetFlag(),
      .dwKeySpec = keySpec,
  };
  return Crypt32Api::CertSetCertificateContextProperty(context, CERT_KEY_PROV_INFO_PROP_ID, 0, &info);
}

Status ImportKey(Component& owner, const KeyStore& key, PCCERT_CONTEXT context) {
  SecureByteBuffer blob;
  ByteBuffer name;
  TRY(KeyToCryptoApiBlob(key, blob));
  TRY(name.AssignAll({"pem_key_", NextContainerNumber()}));

  const bool dsa = key.type == KeyType::kDsa;
  const std::string_view provider = dsa ? MS_DEF_DSS_PROV_A : "";
  CryptoApiKeyContainer container;
  if (container.Acquire(provider, name.Text(), IsWindows2000() ? CRYPT_MACHINE_KEYSET : 0, true).Failed()) {
    return FailWithLastError(owner, "Could not acquire provider");
  }
  if (!blob.IsEmpty() &&
      CngApi::CryptImportKey(container.ProviderHandle(), blob.Data(), blob.Length(), 0, CRYPT_EXPORTABLE,
                             container.ReceiveKey()) &&
      TieToContainer(context, container, name.Text(), dsa ? AT_SIGNATURE : AT_KEYEXCHANGE)) {
    return kOk;
  }
  if (blob.IsEmpty()) SetLastError(NTE_BAD_ALGID);
  const Status failure = FailWithLastError(owner, "Could not import key");
  container.Acquire(provider, name.Text(), container.KeySetFlag() | CRYPT_DELETEKEYSET, false).Ignore();
  return failure;
}

Status BuildFromParts(Component& owner, const CertStore& store, ByteView der, WindowsCertificate& built) {
  CertStoreHandle memory;
  TRY(OpenMemoryStore(owner, memory));
  if (!Crypt32Api::CertAddEncodedCertificateToStore(memory.Get(), kCertEncoding, der.data(), der.size(),
                                                    CERT_STORE_ADD_REPLACE_EXISTING, built.context.Receive())) {
    return FailWithLastError(owner, "Cannot add certificate to store");
  }
  if (!store.CurrentHasPrivateKey()) return kOk;
  built.importedKeys = std::move(memory);
  return ImportKey(owner, *store.CurrentKey(), built.context.Get());
}

}  // namespace

Status BuildPlatformContext(Component& owner, const CertStore& store, ByteView der,
                            std::unique_ptr<PlatformCertificate>& built) {
  auto certificate = MakeUnique<WindowsCertificate>();
  if (!certificate) return kOutOfMemory;
  const bool fromPfx = store.CurrentHasPrivateKey() && store.CurrentEntry()->kind == CertStoreEntry::Kind::kPfx;
  TRY((fromPfx ? BuildFromPfx : BuildFromParts)(owner, store, der, *certificate));
  built = std::move(certificate);
  return kOk;
}

}  // namespace tamble
