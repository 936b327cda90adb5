#pragma once

// The verdict on a certificate that Schannel received. Each function gives kOk only for one that is to be trusted.

#include "cert/platform/cert_handles.h"
#include "cert/verify/peer_verification.h"

namespace tamble {

/// What the certificate event and the trace are told.
struct PlatformVerdict {
  /// Set by the caller (SSLIncludeCertChain): `certificateText` is to hold the issuers too.
  bool includeChain = false;

  ByteBuffer statusText;
  ByteBuffer subject;
  ByteBuffer issuer;
  /// In PEM.
  ByteBuffer certificateText;
};

/// The whole check of a server. With `policy.trusted` our own chain builder decides, and otherwise
/// VerifyChainWithPlatform together with our decoder and host matcher, which must both accept the certificate too. Our
/// matcher may overrule a mismatch of Windows' alone: Windows does not match IP addresses.
Status VerifyServerCertificate(Component& owner, PCCERT_CONTEXT context, const PeerPolicy& policy,
                               PlatformVerdict& verdict);

/// The status of the Windows SSL policy, and after that kRevocationCheckFailed. kPlatformChainFailed, kBadServerName
/// and kCertificateRefused say that the policy could not be asked, and are also the error of `owner`.
Status VerifyChainWithPlatform(Component& owner, PCCERT_CONTEXT context, const PeerPolicy& policy,
                               PlatformVerdict& verdict);

/// Fills `subject` and `issuer` with the names as Windows writes them.
Status DescribeCertificateNames(PCCERT_CONTEXT context, PlatformVerdict& verdict);

}  // namespace tamble
