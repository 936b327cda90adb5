#pragma once

// The chain that Windows builds for a certificate. The host build's stand-in builds none.

#include "cert/platform/platform_certificate.h"

namespace tamble {

struct PlatformChain {
  /// In DER, from the certificate towards the root.
  PackedStringList certificates;
  /// The CERT_TRUST_ bits. A chain without an error bit is trusted.
  uint32_t errorStatus = 0;
  uint32_t infoStatus = 0;
};

/// The list ends before an issuer whose signature is wrong. The store of `known`, the certificate's context if it has
/// one, is searched too. A failure sets the error of `owner`.
Status BuildPlatformChain(Component& owner, ByteView der, const PlatformCertificate* known, PlatformChain& chain);

}  // namespace tamble
