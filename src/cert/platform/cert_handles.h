#pragma once

// Owners of the handles of crypt32.dll, and the walk over a store.

#include "cert/platform/platform_certificate.h"
#include "crypto/platform/cng_handles.h"
#include "crypto/platform/crypt32_api.h"

namespace tamble {

inline constexpr DWORD kCertEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

using CertContextHandle = CryptoHandle<PCCERT_CONTEXT, Crypt32Api::CertFreeCertificateContext>;
using CertStoreHandle = CryptoHandle<HCERTSTORE, Crypt32Api::CertCloseStore, 0>;

inline ByteView EncodingOf(PCCERT_CONTEXT context) { return {context->pbCertEncoded, context->cbCertEncoded}; }

/// The first certificate of the store for which `matches(context)` holds, or none.
template <class Predicate>
CertContextHandle FindCertificate(HCERTSTORE store, Predicate matches) {
  PCCERT_CONTEXT context = nullptr;
  do {
    context = Crypt32Api::CertFindCertificateInStore(store, kCertEncoding, 0, CERT_FIND_ANY, nullptr, context);
  } while (context != nullptr && !matches(context));
  return CertContextHandle(context);
}

/// Appends the DER of every certificate, in the store's order.
Status CollectStoreCertificates(HCERTSTORE store, PackedStringList& certificates);

/// Whether Windows knows of a private key for the certificate.
bool HasKeyProperty(PCCERT_CONTEXT context);

Status OpenMemoryStore(Component& owner, CertStoreHandle& store);

/// Records the text with the thread's last error, and gives kStoreNotOpened.
Status FailWithLastError(Component& owner, std::string_view text);

class WindowsCertificate final : public PlatformCertificate {
 public:
  ~WindowsCertificate() override;
  const void* Context() const override { return context.Get(); }
  std::unique_ptr<PlatformCertificate> Duplicate() const override;

  CertContextHandle context;
  /// A store of our own whose keys we imported: they are deleted with this object. Never a system store, whose keys
  /// are the user's.
  CertStoreHandle importedKeys;
};

}  // namespace tamble
