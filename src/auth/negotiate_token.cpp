#include "auth/negotiate_token.h"

#include "framework/base64.h"
#include "framework/byte_buffer.h"

namespace tamble {

bool IsKerberosNegotiateToken(std::string_view token) {
  static constexpr uint8_t kKerberosOid[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x12, 0x01, 0x02, 0x02};
  SecureByteBuffer bytes;
  if (bytes.AssignString(token).Failed() || Base64DecodeInPlace(bytes).Failed()) return false;
  // A token begins with its tag, so the mechanism is named after the first byte, wherever the bytes begin.
  return bytes.FindBytes(kKerberosOid, 1) != kNotFound;
}

}  // namespace tamble
