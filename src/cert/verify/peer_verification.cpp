/*
 * Decides whether a TLS peer's certificate is accepted, and joins certificates into PEM text.
 * VerifyPeerChain runs its checks in a fixed order, and the first to fail settles both the status
 * and the sentence left in `text`. GetChain fills in the chain and `trustedCount` that JudgeChain
 * and CheckRevocation then work on, so it has to run before them.
 */
#include "cert/verify/peer_verification.h"

#include "cert/keys/pem.h"
#include "cert/verify/chain_builder.h"
#include "cert/verify/chain_judgement.h"
#include "framework/base64.h"

namespace tamble {
namespace {

Status Refuse(Status status, std::string_view why, ByteBuffer& text) {
  // The result of storing the text is dropped, so the caller gets the refusal itself even when the
  // buffer cannot take the words.
  text.AssignString(why).Ignore();
  return status;
}

Status Refuse(Status status, ByteBuffer& text) { return Refuse(status, PolicyStatusText(status), text); }

}  // namespace

bool IsAcceptedCertificate(ByteView der, ByteView accepted) {
  constexpr std::string_view kPemMark = "BEGIN CERTIFICATE";
  ByteBuffer decoded;
  // An empty `der` is ruled out first, since it would otherwise equal an empty `accepted`, that
  // is, no accepted certificate at all.
  return !der.empty() &&
         (EqualBytes(der, accepted) || (Contains(AsText(accepted), kPemMark) &&
                                        AssignDecodedPem(decoded, kPemMark, accepted).Ok() && decoded.Equals(der)));
}

Status VerifyPeerChain(Certificate& peer, const PackedStringList& received, const PeerPolicy& policy,
                       ByteBuffer& text) {
  text.Clear();
  const X509Certificate* leaf = peer.Decoded();
  if (leaf == nullptr) return Refuse(kUntrustedRoot, text);
  // Only the leaf's own dates are tested here. The same flags go on to GetChain below.
  if ((policy.securityFlags & kIgnoreValidity) == 0 && !IsValidNow(*leaf)) return Refuse(kCertificateExpired, text);

  X509CertificateList chain;
  uint32_t chainStatus = 0;
  size_t trustedCount = 0;
  const ChainSources sources{&received, policy.trusted, policy.filePaths, policy.excluded};
  if (peer.GetChain(chain, chainStatus, policy.securityFlags, sources, &trustedCount).Failed() || chainStatus != 0) {
    return Refuse(kUntrustedRoot, text);
  }
  TRY(JudgeChain(chain, trustedCount, policy.Purpose(), text));
  TRY(CheckRevocation(chain, trustedCount, policy.revocationFlags, policy.fetch, text));
  if (!policy.AdmitsHostOf(*leaf)) {
    return Refuse(kCertificateRefused, "Server name does not match server certificate", text);
  }
  return text.AssignString("OK");
}

Status JoinCertificatesAsPem(const PackedStringList& certificates, ByteBuffer& text) {
  text.Clear();
  for (const std::string_view der : certificates) {
    // `text` was cleared above, so it is empty just before the first block and the separator goes
    // only between blocks.
    if (!text.IsEmpty()) TRY(text.AppendString("\r\n"));
    TRY(PemEncode(text, kCertificateLabel, AsBytes(der)));
  }
  return kOk;
}

}  // namespace tamble
