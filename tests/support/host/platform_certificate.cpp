// A system without certificate stores.

#include "cert/platform/platform_certificate.h"

#include "cert/platform/platform_chain.h"
#include "cert/verify/verify_status.h"

namespace tamble {
namespace {

// Both store functions return through here, so they report the same code and text on the owner and
// leave their output parameters untouched.
Status NoStores(Component& owner) {
  return owner.SetError(kStoreNotOpened, "The certificate store could not be opened.");
}

}  // namespace

Status LoadFromSystemStore(Component& owner, const SystemStoreQuery&, CertStore&,
                           std::unique_ptr<PlatformCertificate>&) {
  return NoStores(owner);
}

Status BuildPlatformContext(Component& owner, const CertStore&, ByteView, std::unique_ptr<PlatformCertificate>&) {
  return NoStores(owner);
}

// A chain fails with its own code and text, unlike the store calls, and the PlatformChain is left
// as it was.
Status BuildPlatformChain(Component& owner, ByteView, const PlatformCertificate*, PlatformChain&) {
  return owner.SetError(kCertificateRefused, "Cannot get certificate chain");
}

}  // namespace tamble
