#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tamble {

/// A hash function, whichever engine runs it.
enum class HashId : int32_t {
  kNone = -1,
  kSha1 = 0,
  kMd5,
  kSha256,
  kSha224,
  kSha512,
  kSha512_224,
  kSha512_256,
  kSha384,
  kRipemd160,
  kMd4,
  kMd2,
  /// The MD5 digest followed by the SHA-1 digest, as TLS 1.0 signs them.
  kMd5Sha1,
  kSha3_224,
  kSha3_256,
  kSha3_384,
  kSha3_512,
  /// With 32 bytes of output.
  kShake128,
  /// With 64 bytes of output.
  kShake256,
};

inline constexpr size_t kMaxDigestLength = 64;

/// 0 for an unknown id.
size_t HashDigestLength(HashId id);

/// For "SHA256", "SHA-256", "SHA-3-256" and the like, without regard to case; else kNone.
HashId InternalHashIdFromName(std::string_view name);

}  // namespace tamble
