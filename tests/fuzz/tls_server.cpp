// Our TLS server against a scripted hostile peer.

#include "tls_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tamble::TlsScript(tamble::TlsRole::kClient, {data, size}).Run();
  return 0;
}
