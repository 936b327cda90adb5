#pragma once

// What Certificate asks of Windows. The host build's stand-in behaves like a system without certificate stores.
// A failure sets the error of `owner`.

#include "cert/store/cert_store.h"
#include "framework/component.h"

namespace tamble {

/// A certificate context, and whatever was made so that Windows can use its private key.
class PlatformCertificate {
 public:
  virtual ~PlatformCertificate() = default;
  /// A PCCERT_CONTEXT.
  virtual const void* Context() const = 0;
  /// Null when the key was imported for this object, and so goes with it.
  virtual std::unique_ptr<PlatformCertificate> Duplicate() const = 0;
};

struct SystemStoreQuery {
  StoreType type = StoreType::kUser;
  std::string_view storeName;
  /// See Certificate::SelectSubject.
  std::string_view subject;
  /// If given, the search is for this certificate alone.
  ByteView der;
  bool needsKey = false;
};

/// Finds a certificate, and fills `store` with it: with its private key, if Windows gives that up.
Status LoadFromSystemStore(Component& owner, const SystemStoreQuery& query, CertStore& store,
                           std::unique_ptr<PlatformCertificate>& found);

/// Hands Windows the certificate `der` with the current private key of `store`, if there is one.
Status BuildPlatformContext(Component& owner, const CertStore& store, ByteView der,
                            std::unique_ptr<PlatformCertificate>& built);

}  // namespace tamble
