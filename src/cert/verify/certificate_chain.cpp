// The members of Certificate that build its chain.

#include "cert/certificate.h"
#include "cert/verify/chain_builder.h"
#include "cert/x509/name_compare.h"
#include "framework/tokenizer.h"

namespace tamble {
namespace {

constexpr std::string_view kNoCertificateText = "A certificate must be specified prior to this operation.";

uint32_t ApplyFlags(uint32_t status, uint32_t flags, const X509CertificateList& chain) {
  if ((flags & kIgnoreValidity) != 0) status &= ~kChainNotTimeValid;
  if ((flags & kAllowUnknownCa) != 0 && IsSelfIssued(*chain.Last())) status &= ~kChainUntrusted;
  return status;
}

/// The number of elements up to the last that is trusted; 0 when none is.
size_t AnchoredLength(const X509CertificateList& chain, const X509CertificateList& trusted) {
  size_t length = chain.Count();
  while (length > 0 && !ContainsCertificate(trusted, chain[length - 1])) --length;
  return length;
}

Status AppendExtra(const PackedStringList& extra, std::string_view excluded, X509CertificateList& pool) {
  const size_t before = pool.Count();
  for (const std::string_view der : extra) {
    auto certificate = MakeUnique<X509Certificate>();
    const Status status = certificate ? ParseSingleCertificate(AsBytes(der), *certificate) : kOutOfMemory;
    if (status == kOutOfMemory) return status;
    if (status.Ok()) TRY(pool.Append(std::move(certificate)));
  }
  // A certificate that does not parse could join no chain, so it is dropped above. The exclusions name cross-signed
  // copies of roots, which servers send at the end of their chains, so only the last is compared.
  PackedStringList thumbprints;
  TRY(SplitString(thumbprints, excluded, ",", EmptyPieces::kSkip));
  if (pool.Count() == before || thumbprints.IsEmpty()) return kOk;

  const ByteBuffer last = pool.Last()->Thumbprint("SHA256");
  if (last.IsEmpty() || thumbprints.IndexOf(last.Text()) != kNotFound) pool.Truncate(pool.Count() - 1);
  return kOk;
}

enum class Entries { kRequired, kOptional };

Status AppendTrusted(Component& owner, std::string_view list, Entries need, X509CertificateList& trusted) {
  PackedStringList entries;
  TRY(SplitString(entries, list, ";", EmptyPieces::kSkip));
  for (const std::string_view entry : entries) {
    CertStore store;
    ByteBuffer text;
    const Status status = store.LoadAutoDetect(AsBytes(entry), {.fileAllowed = true, .errorText = &text});
    if (status.Failed() && need == Entries::kRequired) return owner.SetError(status, text.Text());
    if (status.Ok()) TRY(store.CollectCertificates(trusted));
  }
  return kOk;
}

/// Whether Windows trusts the last element. If so, the issuers that it found are appended.
bool CompleteWithPlatform(X509CertificateList& chain) {
  Component scratch;
  PlatformChain found;
  X509CertificateList rest;
  if (BuildPlatformChain(scratch, chain.Last()->der, nullptr, found).Failed() || found.errorStatus != 0 ||
      found.certificates.RemoveAt(0).Failed() || AppendDecodedCertificates(found.certificates, rest).Failed()) {
    return false;
  }
  // Windows took the last element for a leaf, so it has neither counted what lies below nor held it to the
  // constraints of what it added: whoever trusts the chain judges it whole (see JudgeChain).
  return std::all_of(rest.begin(), rest.end(),
                     [&](const X509Certificate& issuer) { return chain.AppendCopy(issuer).Ok(); });
}

}  // namespace

bool Certificate::IsIssuedBy(const Certificate& other) const {
  return Decoded() != nullptr && other.Decoded() != nullptr && NamesEqual(Issuer(), other.Subject()) &&
         VerifyIssuedSignature(*Decoded(), *other.Decoded()).Ok();
}

Status Certificate::GetPlatformChain(PlatformChain& chain) {
  if (Decoded() == nullptr) return SetError(kCertificateNotFound, kNoCertificateText);
  return BuildPlatformChain(*this, GetEncoded(), platform.get(), chain);
}

Status Certificate::GetChain(X509CertificateList& chain, uint32_t& status, uint32_t flags, const ChainSources& sources,
                             size_t* trustedCount) {
  chain.Clear();
  status = kChainUntrusted;
  if (Decoded() == nullptr) return SetError(kCertificateNotFound, kNoCertificateText);

  const bool hasExtra = sources.extra != nullptr && !sources.extra->IsEmpty();
  if (PlatformChain found; !hasExtra && sources.trusted.empty() && GetPlatformChain(found).Ok()) {
    if (found.certificates.Count() > 1 || (found.certificates.Count() == 1 && IsIssuedBy(*this))) {
      TRY(Record(AppendDecodedCertificates(found.certificates, chain)));
      status = ApplyFlags(found.errorStatus, flags, chain);
      if (trustedCount != nullptr) *trustedCount = chain.Count();
      return kOk;
    }
  }

  X509CertificateList pool;
  X509CertificateList trusted;
  TRY(store.CollectCertificates(pool));
  if (hasExtra) TRY(AppendExtra(*sources.extra, sources.excluded, pool));
  TRY(AppendTrusted(*this, sources.trusted, Entries::kRequired, trusted));
  TRY(AppendTrusted(*this, sources.filePaths, Entries::kOptional, trusted));
  for (const X509Certificate& certificate : trusted) TRY(pool.AppendCopy(certificate));

  if (const Status built = BuildCertificateChain(*Decoded(), pool, trusted, chain); built.Failed()) {
    return SetError(built, "Failed to get the certificate chain");
  }
  const size_t anchored = AnchoredLength(chain, trusted);
  const uint32_t timeBit = std::all_of(chain.begin(), chain.end(), IsValidNow) ? 0 : kChainNotTimeValid;
  status = ApplyFlags(timeBit | (anchored > 0 ? 0 : kChainUntrusted), flags, chain);
  if ((status & kChainUntrusted) != 0 && CompleteWithPlatform(chain)) status &= ~kChainUntrusted;
  if (trustedCount != nullptr) *trustedCount = anchored > 0 ? anchored : chain.Count();
  return kOk;
}

}  // namespace tamble
