/*
 * Stretches a password into key bytes by PBKDF2, with the internal HMAC or, in FIPS mode, with the
 * platform's implementation. The internal path keys one HMAC with the password and reuses it for
 * all blocks, which Pbkdf2Block computes one after another straight into the caller's buffer.
 */
#include "crypto/kdf/pbkdf2.h"

#include "crypto/hash/internal_hmac.h"
#include "crypto/platform/platform_provider.h"

namespace tamble {
namespace {

constexpr size_t kMostBlocks = 29;
constexpr size_t kShortestFipsSalt = 16;

Status Pbkdf2Block(InternalHmac& hmac, ByteView salt, int32_t iterations, uint32_t number, MutableByteView block) {
  std::array<uint8_t, 4> numberBytes;
  StoreBE(number, numberBytes);
  TRY(hmac.Update(salt));
  // Finishing the MAC also readies the engine for a new message under the same key, so the loop
  // below needs no further setup.
  TRY(hmac.Update(numberBytes, true));
  std::copy_n(hmac.Mac().begin(), block.size(), block.begin());
  for (int32_t i = 1; i < iterations; ++i) {
    TRY(hmac.Update(hmac.Mac(), true));
    XorBytes(block, hmac.Mac());
  }
  return kOk;
}

Status Pbkdf2Internal(HashId hash, ByteView password, ByteView salt, int32_t iterations, MutableByteView key) {
  const size_t blockLength = HashDigestLength(hash);
  // For SHA-256 the limit is 29 times 32, or 928 bytes.
  if (key.size() > kMostBlocks * blockLength) return kOutOfMemory;  // Deliberately this code.
  InternalHmac hmac;
  TRY(hmac.Init(hash, password));
  // Blocks are numbered from 1, and the last may be cut short: 48 bytes by SHA-256 are a block of
  // 32 and one of 16.
  for (uint32_t number = 1; !key.empty(); ++number) {
    const MutableByteView block = key.first(std::min(blockLength, key.size()));
    TRY(Pbkdf2Block(hmac, salt, iterations, number, block));
    key = key.subspan(block.size());
  }
  return kOk;
}

std::string_view PlatformPrfName(EngineId hmacId) {
  switch (hmacId) {
    case EngineId::kHmacSha1: return "HMACSHA1";
    case EngineId::kHmacSha256: return "HMACSHA256";
    case EngineId::kHmacSha384: return "HMACSHA384";
    case EngineId::kHmacSha512: return "HMACSHA512";
    default: return {};
  }
}

}  // namespace

Status Pbkdf2(EngineId hmacId, ByteView password, ByteView salt, int32_t iterations, MutableByteView key) {
  if (iterations < 1) return kBadKdfParameter;
  if (!ProcessSettings::UseFIPSCompliantAPI) {
    return Pbkdf2Internal(InternalHashIdFromHmacId(hmacId), password, salt, iterations, key);
  }
  if (salt.size() < kShortestFipsSalt) return kRefusedInFipsMode;
  const std::string_view prfName = PlatformPrfName(hmacId);
  // An HMAC without a platform name, such as one on MD5, is refused here and does not fall back to
  // the internal code.
  return prfName.empty() ? kNotOfferedByProvider : CngPbkdf2Derive(prfName, password, salt, iterations, key);
}

}  // namespace tamble
