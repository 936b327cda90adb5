#include "pk/platform/crypto_api_key_container.h"

#include "crypto/platform/crypt32_api.h"
#include "framework/vector.h"
#include "pk/pk_status.h"

namespace tamble {
namespace {

constexpr DWORD kKeyStorageProviderType = 0;

// Where Windows puts an imported elliptic-curve key, and any other whose file names a key storage provider.
Status DeleteCngKey(const CRYPT_KEY_PROV_INFO& info) {
  NCryptObject provider;
  NCryptObject key;
  const DWORD flags = NCRYPT_SILENT_FLAG | (info.dwFlags & NCRYPT_MACHINE_KEY_FLAG);
  TRY(CngStatus(CngApi::NCryptOpenStorageProvider(provider.Receive(), info.pwszProvName, 0)));
  TRY(CngStatus(CngApi::NCryptOpenKey(provider.Get(), key.Receive(), info.pwszContainerName, 0, flags)));
  TRY(CngStatus(CngApi::NCryptDeleteKey(key.Get(), 0)));
  key.Detach();  // Deleting has freed it.
  return kOk;
}

Status DeleteCryptoApiKey(const CRYPT_KEY_PROV_INFO& info) {
  HCRYPTPROV unused = 0;
  const DWORD flags = CRYPT_DELETEKEYSET | (info.dwFlags & CRYPT_MACHINE_KEYSET);
  const BOOL deleted =
      CngApi::CryptAcquireContextW(&unused, info.pwszContainerName, info.pwszProvName, info.dwProvType, flags);
  return deleted ? kOk : kKeyContainerUnavailable;
}

// Exactly the container that the certificate names: under another key set the same name is someone else's.
Status DeleteKeyContainer(PCCERT_CONTEXT certificate) {
  DWORD size = 0;
  const auto read = [&](void* property) {
    return Crypt32Api::CertGetCertificateContextProperty(certificate, CERT_KEY_PROV_INFO_PROP_ID, property, &size);
  };
  if (!read(nullptr)) return kFailed;
  Vector<CRYPT_KEY_PROV_INFO> property;  // The record, followed by the texts that it points to.
  TRY(property.SetCount(size / sizeof(CRYPT_KEY_PROV_INFO) + 1));
  if (!read(property.begin())) return kFailed;

  const CRYPT_KEY_PROV_INFO& info = property[0];
  // No name would mean the user's default container.
  if (info.pwszContainerName == nullptr || *info.pwszContainerName == L'\0') return kFailed;
  return info.dwProvType == kKeyStorageProviderType ? DeleteCngKey(info) : DeleteCryptoApiKey(info);
}

}  // namespace

Status CryptoApiKeyContainer::SetProvider(std::string_view text) {
  Release();
  const SplitText split = SplitAtChar(text, ':');
  if (split.found) {
    providerType = ParseInt(split.after);
  } else if (Contains(text, "AES")) {
    providerType = PROV_RSA_AES;
  } else if (Contains(text, "DSS")) {
    providerType = PROV_DSS;
  }
  return providerName.AssignString(split.before);
}

Status CryptoApiKeyContainer::Acquire(std::string_view providerText, std::string_view containerName, DWORD flags,
                                      bool create) {
  TRY(SetProvider(providerText));
  ByteBuffer name;
  TRY(name.AssignString(containerName));
  for (;; flags |= CRYPT_MACHINE_KEYSET) {
    if (TryAcquire(name, flags)) return kOk;
    const bool isMissing = GetLastError() == static_cast<DWORD>(NTE_BAD_KEYSET);
    if (create && isMissing && TryAcquire(name, flags | CRYPT_NEWKEYSET)) return kOk;
    if ((flags & CRYPT_MACHINE_KEYSET) != 0) return kKeyContainerUnavailable;
  }
}

bool CryptoApiKeyContainer::TryAcquire(const ByteBuffer& containerName, DWORD flags) {
  HCRYPTPROV handle = 0;
  const char* container = containerName.IsEmpty() ? nullptr : containerName.CString();
  if (!CngApi::CryptAcquireContextA(&handle, container, providerName.CString(), providerType, flags)) return false;
  if ((flags & CRYPT_DELETEKEYSET) == 0) *provider.Receive() = handle;
  keySetFlag = flags & CRYPT_MACHINE_KEYSET;
  return true;
}

void CryptoApiKeyContainer::Release() {
  key.Close();
  provider.Close();
  providerType = PROV_RSA_FULL;
  providerName.Clear();
}

void DeleteStoreKeyContainers(bool createdContainers, HCERTSTORE store) {
  constexpr DWORD kEncodings = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
  for (bool goOn = createdContainers; goOn;) {
    const PCCERT_CONTEXT first =
        Crypt32Api::CertFindCertificateInStore(store, kEncodings, 0, CERT_FIND_ANY, nullptr, nullptr);
    if (first == nullptr) break;
    DeleteKeyContainer(first).Ignore();
    // A certificate that stays would be found again and again.
    goOn = Crypt32Api::CertDeleteCertificateFromStore(first);
  }
  Crypt32Api::CertCloseStore(store, 0);
}

}  // namespace tamble
