#include "cert/platform/cert_handles.h"

#include "pk/platform/crypto_api_key_container.h"

namespace tamble {

Status CollectStoreCertificates(HCERTSTORE store, PackedStringList& certificates) {
  Status status;
  FindCertificate(store, [&](PCCERT_CONTEXT context) {
    status = certificates.AppendBytes(EncodingOf(context));
    return status.Failed();
  });
  return status;
}

bool HasKeyProperty(PCCERT_CONTEXT context) {
  // Windows derives the first from the second; Wine does not.
  for (const DWORD property : {CERT_KEY_SPEC_PROP_ID, CERT_KEY_PROV_INFO_PROP_ID}) {
    DWORD size = 0;
    if (Crypt32Api::CertGetCertificateContextProperty(context, property, nullptr, &size)) return true;
  }
  return false;
}

Status OpenMemoryStore(Component& owner, CertStoreHandle& store) {
  store = CertStoreHandle(Crypt32Api::CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
  return store ? kOk : owner.SetError(kStoreNotOpened, "The certificate store could not be opened.");
}

Status FailWithLastError(Component& owner, std::string_view text) {
  owner.SetErrorTextFromLastError(text);
  owner.SetErrorCode(kStoreNotOpened);
  return kStoreNotOpened;
}

WindowsCertificate::~WindowsCertificate() {
  context.Close();
  if (importedKeys) DeleteStoreKeyContainers(true, importedKeys.Detach());
}

std::unique_ptr<PlatformCertificate> WindowsCertificate::Duplicate() const {
  auto copy = importedKeys ? nullptr : MakeUnique<WindowsCertificate>();
  if (copy) copy->context = CertContextHandle(Crypt32Api::CertDuplicateCertificateContext(context.Get()));
  return copy;
}

}  // namespace tamble
