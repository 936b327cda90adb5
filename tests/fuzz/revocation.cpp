// Any bytes as a CRL and as an OCSP answer. The issuer has no key, so no answer may be believed.

#include <cstdlib>

#include "cert/verify/crl.h"
#include "cert/verify/ocsp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tamble;
  CrlRecord crl;
  if (ReadCrl({data, size}, crl).Ok() && crl.revokedSerials.Count() != crl.revocationDates.Count()) std::abort();

  const X509Certificate issuer;
  OcspExchange exchange{.issuer = &issuer};
  if (ReadOcspResponse(exchange, {data, size}).Ok()) std::abort();
  return 0;
}
