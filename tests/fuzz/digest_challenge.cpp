// The input is the text behind the word "Digest". Whatever it holds, our value stays on one header line.

#include <cstdlib>

#include "auth/digest_auth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tamble;
  DigestAuth digest;
  if (digest.ParseChallenge(AsText({data, size})).Failed() || digest.SetCredentials("user", "secret").Failed() ||
      digest.SetRequest("POST", "/", AsBytes("body")).Failed()) {
    std::abort();
  }
  ByteBuffer value;
  digest.BuildAuthorization(value, true).Ignore();
  if (value.Text().find_first_of({"\r\n\0", 3}) != kNotFound) std::abort();
  return 0;
}
