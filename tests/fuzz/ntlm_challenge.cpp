// The input is a peer's token of any kind. It is dumped, and then either answered or refused with a text.

#include <cstdlib>

#include "auth/internal_ntlm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tamble;
  InternalNtlm client;
  client.UseNTLMV2 = size % 2 == 0;
  ByteBuffer token;
  if (client.SetCredentials("domain\\user", "secret").Failed() || client.GetToken(token, "NTLM", "host", {}).Failed()) {
    std::abort();
  }
  const bool refused = client.GetToken(token, "NTLM", "host", {data, size}).Failed();
  if (refused != token.IsEmpty() || refused == client.ErrorText().empty()) std::abort();
  return 0;
}
