/*
 * Runs the OCSP check on the first certificate and then the CRL checks on the chain, as far as the
 * flags ask, and stops at a failure. Both use one RevocationCheck, whose `strict` is set anew
 * before each from that check's own flag.
 */
#include "cert/verify/revocation.h"

namespace tamble {

Status CheckRevocation(const X509CertificateList& chain, size_t trustedCount, uint32_t flags, RevocationFetch fetch,
                       ByteBuffer& message) {
  if (flags == 0) return kOk;
  RevocationCheck check{.chain = chain, .fetch = fetch, .strict = true, .message = message};
  // `strict` is still true here, so even flags of 1, a lenient CRL check, end in
  // kRevocationCheckFailed when there is no fetch function. The test of `trustedCount` also comes
  // before the use of chain[0].
  if (trustedCount == 0 || fetch == nullptr) return check.Inconclusive({PolicyStatusText(kRevocationNotChecked)});

  if ((flags & (kCheckOcsp | kCheckOcspStrictly)) != 0) {
    check.strict = (flags & kCheckOcspStrictly) != 0;
    TRY(CheckOcsp(chain[0], check));
  }
  check.strict = (flags & kCheckCrlStrictly) != 0;
  return (flags & (kCheckCrl | kCheckCrlStrictly)) != 0 ? CheckCrlChain(check, trustedCount) : kOk;
}

}  // namespace tamble
