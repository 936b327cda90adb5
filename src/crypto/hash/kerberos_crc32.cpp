#include "crypto/hash/kerberos_crc32.h"

#include "framework/compression/checksums.h"

namespace tamble {

Status KerberosCrc32(ByteView data, ByteBufferBase& out) {
  Crc32 crc(~uint32_t{0});  // Crc32 complements its register at both ends, which is undone here.
  crc.Update(data);
  TRY(out.Resize(sizeof(uint32_t)));
  StoreLE32(~crc.Value(), out.Data());
  return kOk;
}

}  // namespace tamble
