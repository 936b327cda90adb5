#pragma once

#include "crypto/hash_engine.h"
#include "framework/byte_buffer.h"

namespace tamble {

/// Hashes `message`, then its digest, and so on, `iterations` times in all but at least once. The last digest replaces
/// the contents of `digest`.
inline Status IterateHash(HashEngine& hash, ByteView message, int32_t iterations, SecureByteBuffer& digest) {
  for (int32_t i = 0; i < std::max(iterations, 1); ++i) {
    TRY(hash.Reset());
    TRY(hash.Update(i == 0 ? message : digest.View(), true));
    TRY(digest.Assign(hash.Digest()));
  }
  return kOk;
}

}  // namespace tamble
