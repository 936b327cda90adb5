// The input is a server's Negotiate token, as text and as the bytes behind Base64. Whatever it holds, the reader
// finds the Kerberos mechanism exactly where the bytes name it after their first.

#include <algorithm>
#include <cstdlib>

#include "auth/negotiate_token.h"
#include "framework/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tamble;
  static constexpr uint8_t kKerberosOid[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x12, 0x01, 0x02, 0x02};
  const ByteView bytes{data, size};
  IsKerberosNegotiateToken(AsText(bytes));

  ByteBuffer token;
  if (AppendBase64(token, bytes).Failed()) return 0;
  const bool named = size > 1 && std::search(bytes.begin() + 1, bytes.end(), std::begin(kKerberosOid),
                                             std::end(kKerberosOid)) != bytes.end();
  if (IsKerberosNegotiateToken(token.Text()) != named) std::abort();
  return 0;
}
