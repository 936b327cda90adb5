#include "crypto/hash/kerberos_crc32.h"

namespace tamble {

Status KerberosCrc32(ByteView data, ByteBufferBase& out) {
  constexpr uint32_t kReflectedPolynomial = 0xedb88320;
  uint32_t crc = 0;
  for (const uint8_t byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (kReflectedPolynomial * (crc & 1));
  }
  TRY(out.Resize(sizeof crc));
  StoreLE32(crc, out.Data());
  return kOk;
}

}  // namespace tamble
