#pragma once

// Our own verdict on the certificate that a TLS peer presents. For that of Windows see cert/platform/.

#include "cert/certificate.h"
#include "cert/der/oids.h"
#include "cert/verify/revocation.h"

namespace tamble {

/// What a peer's certificate is held against, by either verifier.
struct PeerPolicy {
  /// A client's certificate has no host name to match.
  bool peerIsServer = true;
  /// The host as the user named it.
  std::string_view serverName;
  uint32_t securityFlags = 0;  ///< SSLSecurityFlags
  uint32_t revocationFlags = 0;
  RevocationFetch fetch = nullptr;

  // See ChainSources.
  std::string_view trusted;    ///< SSLServerCACerts
  std::string_view filePaths;  ///< CACertFilePaths
  std::string_view excluded;   ///< SSLExcludedCACerts

  /// The extended key usage that the peer's certificates must allow.
  std::string_view Purpose() const { return peerIsServer ? oid::kServerAuth : oid::kClientAuth; }
  bool ChecksHostName() const { return peerIsServer && (securityFlags & kIgnoreHostName) == 0; }
  bool AdmitsHostOf(const X509Certificate& peer) const { return !ChecksHostName() || peer.MatchesHost(serverName); }
};

/// Whether `der` is the certificate, in PEM or DER, that the user accepts without any check.
bool IsAcceptedCertificate(ByteView der, ByteView accepted);

/// Checks validity, chain, revocation and host name, and stops at the first that fails. `received` is the DER of what
/// the peer sent, and `text` says how it went. A chain that cannot be built or trusted is deliberately kUntrustedRoot;
/// what a trusted one may not vouch for has the status of JudgeChain.
Status VerifyPeerChain(Certificate& peer, const PackedStringList& received, const PeerPolicy& policy, ByteBuffer& text);

/// Replaces `text` with a "CERTIFICATE" block for each DER, with CR LF between them.
Status JoinCertificatesAsPem(const PackedStringList& certificates, ByteBuffer& text);

}  // namespace tamble
