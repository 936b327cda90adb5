#include "cert/platform/platform_verification.h"

#include "cert/keys/pem.h"
#include "cert/platform/chain_context.h"
#include "cert/verify/chain_builder.h"
#include "cert/verify/chain_judgement.h"
#include "framework/wide_text.h"

namespace tamble {
namespace {

Status NameText(CERT_NAME_BLOB& name, ByteBuffer& text) {
  constexpr DWORD kNameSize = 2000;
  char area[kNameSize] = {};
  Crypt32Api::CertNameToStrA(X509_ASN_ENCODING, &name, CERT_X500_NAME_STR | CERT_NAME_STR_NO_PLUS_FLAG, area,
                             kNameSize);
  return text.AssignString(area);
}

Status Refuse(Status status, std::string_view text, PlatformVerdict& verdict) {
  verdict.statusText.AssignString(text).Ignore();
  return status;
}

/// As Windows' own verdicts are shown: the code in brackets, and its text.
Status RefuseWithCode(Status status, PlatformVerdict& verdict) {
  verdict.statusText.AssignAll({'[', Hex(status.Code()), "] ", PolicyStatusText(status)}).Ignore();
  return status;
}

Status Fail(Component& owner, Status status, TextPieces text, PlatformVerdict& verdict) {
  owner.SetError(status, text).Ignore();
  return Refuse(status, owner.ErrorText(), verdict);
}

/// Not every implementation of the SSL policy looks at these faults of a chain.
constexpr struct {
  DWORD errorBits;
  uint32_t excusingFlag;
  Status status;
} kFaultsThePolicyMayMiss[] = {
    {CERT_TRUST_IS_PARTIAL_CHAIN, kAllowUnknownCa, kIncompleteChain},
    {CERT_TRUST_INVALID_BASIC_CONSTRAINTS, CERT_CHAIN_POLICY_IGNORE_INVALID_BASIC_CONSTRAINTS_FLAG,
     kBadBasicConstraints},
    {CERT_TRUST_HAS_NOT_PERMITTED_NAME_CONSTRAINT | CERT_TRUST_HAS_EXCLUDED_NAME_CONSTRAINT,
     CERT_CHAIN_POLICY_IGNORE_INVALID_NAME_FLAG, PolicyStatus(CERT_E_INVALID_NAME)},
};

Status FaultsThePolicyMayMiss(DWORD errorStatus, uint32_t flags) {
  for (const auto& fault : kFaultsThePolicyMayMiss) {
    if ((errorStatus & fault.errorBits) != 0 && (flags & fault.excusingFlag) == 0) return fault.status;
  }
  return kOk;
}

Status ApplySslPolicy(Component& owner, PCCERT_CHAIN_CONTEXT chain, const PeerPolicy& policy,
                      PlatformVerdict& verdict) {
  WideText name;
  if (!policy.serverName.empty() && name.SetAndWiden(policy.serverName).Failed()) {
    return Fail(owner, kBadServerName, {"Server name does not match server certificate."}, verdict);
  }
  SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
  ssl.cbSize = sizeof ssl;
  ssl.dwAuthType = policy.peerIsServer ? AUTHTYPE_SERVER : AUTHTYPE_CLIENT;
  if (policy.ChecksHostName() && !name.IsEmpty()) ssl.pwszServerName = const_cast<wchar_t*>(name.CString());
  CERT_CHAIN_POLICY_PARA parameters{sizeof parameters, policy.securityFlags, &ssl};
  CERT_CHAIN_POLICY_STATUS answer{};
  answer.cbSize = sizeof answer;
  if (!Crypt32Api::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &parameters, &answer)) {
    return Fail(owner, kCertificateRefused, {"Can't verify certificate chain (error ", Hex(GetLastError()), ")."},
                verdict);
  }

  const Status status = answer.dwError != 0
                            ? PolicyStatus(answer.dwError)
                            : FaultsThePolicyMayMiss(chain->TrustStatus.dwErrorStatus, policy.securityFlags);
  return status.Ok() ? verdict.statusText.AssignString("OK") : RefuseWithCode(status, verdict);
}

/// The store of a received certificate holds all that the peer sent, and gives the last first.
Status CollectSentCertificates(PCCERT_CONTEXT context, PackedStringList& sent) {
  PackedStringList stored;
  if (context->hCertStore != nullptr) TRY(CollectStoreCertificates(context->hCertStore, stored));
  for (size_t i = stored.Count(); i-- > 0;) TRY(sent.AppendBytes(stored.BytesAt(i)));
  return kOk;
}

Status VerifyWithTrustedSet(PCCERT_CONTEXT context, const PeerPolicy& policy, PlatformVerdict& verdict) {
  const std::string_view untrusted = PolicyStatusText(kUntrustedRoot);
  Certificate peer;
  if (const Status status = peer.LoadEncoded(EncodingOf(context)); status.Failed()) {
    return Refuse(status, untrusted, verdict);
  }
  PackedStringList sent;
  TRY(CollectSentCertificates(context, sent));
  TRY(JoinCertificatesAsPem(sent, verdict.certificateText));
  TRY(verdict.certificateText.AppendString("\r\n"));
  TRY(verdict.subject.AssignString(peer.Subject()));
  TRY(verdict.issuer.AssignString(peer.Issuer()));

  X509CertificateList chain;
  uint32_t chainStatus = 0;
  size_t trustedCount = 0;
  const ChainSources sources{.extra = &sent, .trusted = policy.trusted, .excluded = policy.excluded};
  const Status built = peer.GetChain(chain, chainStatus, policy.securityFlags, sources, &trustedCount);
  if (built.Failed() || chainStatus != 0) {
    return Refuse(built.Failed() ? built : PolicyStatus(chainStatus), untrusted, verdict);
  }
  TRY(JudgeChain(chain, trustedCount, policy.Purpose(), verdict.statusText));
  TRY(CheckRevocation(chain, trustedCount, policy.revocationFlags, policy.fetch, verdict.statusText));
  if (!policy.AdmitsHostOf(chain[0])) return Refuse(kHostNameMismatch, PolicyStatusText(kHostNameMismatch), verdict);
  return verdict.statusText.AssignString("OK");
}

}  // namespace

Status DescribeCertificateNames(PCCERT_CONTEXT context, PlatformVerdict& verdict) {
  TRY(NameText(context->pCertInfo->Subject, verdict.subject));
  return NameText(context->pCertInfo->Issuer, verdict.issuer);
}

Status VerifyChainWithPlatform(Component& owner, PCCERT_CONTEXT context, const PeerPolicy& policy,
                               PlatformVerdict& verdict) {
  verdict = {.includeChain = verdict.includeChain};
  TRY(DescribeCertificateNames(context, verdict));
  const ChainContextHandle built = BuildChainContext(context, policy.Purpose());
  if (!built) {
    return Fail(owner, kPlatformChainFailed, {"can't get certificate chain (error ", Hex(GetLastError()), ")."},
                verdict);
  }
  PlatformChain listed;
  TRY(ListChainContext(built.Get(), false, listed));
  TRY(verdict.includeChain ? JoinCertificatesAsPem(listed.certificates, verdict.certificateText)
                           : PemEncode(verdict.certificateText, kCertificateLabel, EncodingOf(context)));
  TRY(ApplySslPolicy(owner, built.Get(), policy, verdict));
  if (policy.revocationFlags == 0) return kOk;

  X509CertificateList chain;
  if (AppendDecodedCertificates(listed.certificates, chain).Failed()) chain.Clear();  // That fails the check.
  const Status status = CheckRevocation(chain, chain.Count(), policy.revocationFlags, policy.fetch, verdict.statusText);
  if (status.Ok()) return kOk;
  owner.SetErrorCode(status);
  return kRevocationCheckFailed;
}

Status VerifyServerCertificate(Component& owner, PCCERT_CONTEXT context, const PeerPolicy& policy,
                               PlatformVerdict& verdict) {
  verdict = {.includeChain = verdict.includeChain};
  if (!policy.trusted.empty()) return VerifyWithTrustedSet(context, policy, verdict);

  // Windows reads some certificates that we refuse, and matches names that we do not, such as "*.test" or a DNS name
  // that spells an address. The certificate must pass both, except that we may excuse Windows' mismatch below.
  X509Certificate peer;
  if (const Status decoded = ParseSingleCertificate(EncodingOf(context), peer); decoded.Failed()) {
    TRY(DescribeCertificateNames(context, verdict));
    return Refuse(decoded, PolicyStatusText(kUntrustedRoot), verdict);
  }
  const Status status = VerifyChainWithPlatform(owner, context, policy, verdict);
  const bool checksName = policy.ChecksHostName() && !policy.serverName.empty();
  const bool matches = !checksName || peer.MatchesHost(policy.serverName);
  if (status.Ok() && !matches) return RefuseWithCode(kHostNameMismatch, verdict);
  if (status != kHostNameMismatch || !checksName || !matches) return status;
  // The policy names only one fault, so the mismatch may hide another.
  PeerPolicy withoutName = policy;
  withoutName.securityFlags |= kIgnoreHostName;
  ByteBuffer firstText = std::move(verdict.statusText);
  TRY(VerifyChainWithPlatform(owner, context, withoutName, verdict));
  verdict.statusText = std::move(firstText);  // Deliberate: the event still learns what Windows said.
  return kOk;
}

}  // namespace tamble
