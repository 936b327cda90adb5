#include "pk/mgf1.h"

#include "crypto/hash/hash_context.h"
#include "pk/pk_status.h"

namespace tamble {

Status HashPieces(std::string_view hashName, std::initializer_list<ByteView> pieces, ByteBuffer& digest) {
  HashContext hash;
  TRY(hash.SelectAlgorithmByName(hashName));
  for (const ByteView piece : pieces) TRY(hash.Update(piece));
  TRY(hash.Final());
  return digest.Assign(hash.Output());
}

Status Mgf1(ByteView seed, std::string_view hashName, MutableByteView target) {
  if (seed.empty()) return kRsaNoData;
  SecureByteBuffer mask;
  for (uint32_t counter = 0; !target.empty(); ++counter) {
    uint8_t counterBytes[sizeof counter];
    StoreBE(counter, counterBytes);
    TRY(HashPieces(hashName, {seed, counterBytes}, mask));
    XorBytes(target, mask);
    target = target.subspan(std::min(target.size(), mask.Length()));
  }
  return kOk;
}

}  // namespace tamble
