/*
 * Walks a chain from its trusted end down to the leaf and stops at the first certificate that
 * breaks a rule, so of several faults the one nearest the trusted end is reported. Each
 * certificate is tested by itself and then, as an issuer, against those below it.
 */
#include "cert/verify/chain_judgement.h"

#include "cert/verify/chain_builder.h"
#include "cert/verify/issuer_constraints.h"
#include "cert/verify/name_constraints.h"
#include "pk/number_bytes.h"

namespace tamble {
namespace {

// A failure to store the text is ignored, so that the caller still gets the status that refused
// the chain.
Status Refuse(Status status, std::string_view why, ByteBufferBase& text) {
  text.AssignString(why).Ignore();
  return status;
}

bool IsLongEnough(const KeyStore& key) {
  switch (key.type) {
    case KeyType::kRsa: return SignificantBits(key.rsa.n) >= kShortestChainKeyBits;
    case KeyType::kDsa: return SignificantBits(key.dsa.p) >= kShortestChainKeyBits;
    // Keys of other types are not measured here.
    default: return true;
  }
}

/// RFC 5280, 6.1.3 (b) and (c): a CA's certificate to itself is not held to its own names, unless it is the leaf.
bool PermitsNamesBelow(const X509CertificateList& chain, size_t ca) {
  // For ca = 2 this checks elements 1 and 0; for the leaf there is nothing below, so the answer is
  // true.
  for (size_t below = 0; below < ca; ++below) {
    if (below > 0 && IsSelfIssued(chain[below])) continue;
    if (!PermitsNames(chain[ca], chain[below], below == 0)) return false;
  }
  return true;
}

}  // namespace

Status JudgeChain(const X509CertificateList& chain, size_t length, std::string_view purpose, ByteBufferBase& text) {
  // A length of 3 visits 2, 1 and 0. A length beyond the chain is cut to its count, and a length
  // of 0 judges nothing and gives kOk.
  for (size_t i = std::min(length, chain.Count()); i-- > 0;) {
    const X509Certificate& certificate = chain[i];
    if (certificate.HasUnknownCriticalExtension() || (i > 0 && !KeepsPathLength(certificate, chain, i))) {
      return Refuse(kUntrustedRoot, PolicyStatusText(kUntrustedRoot), text);
    }
    if (!IsLongEnough(certificate.PublicKey())) {
      return Refuse(kKeyTooShort, "A certificate of the chain has an RSA or DSA key shorter than 1024 bits.", text);
    }
    if (!AllowsPurpose(certificate, purpose)) return Refuse(kWrongUsage, PolicyStatusText(kWrongUsage), text);
    if (!PermitsNamesBelow(chain, i)) {
      return Refuse(kNameNotPermitted, "A certificate of the chain has a name that its issuer may not certify.", text);
    }
  }
  return kOk;
}

}  // namespace tamble
