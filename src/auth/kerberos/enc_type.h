#pragma once

// The encryption types of Kerberos, and the key usages that keep its messages apart.

#include <cstddef>

#include "crypto/algorithm.h"

namespace tamble {

/// A number from the wire or from a file may be any other.
enum class EncType : int32_t {
  kNone = -1,
  kDesCbcMd5 = 3,
  kAes128Sha1 = 17,
  kAes256Sha1 = 18,
  kAes128Sha256 = 19,
  kAes256Sha384 = 20,
  kRc4Hmac = 23,
};

/// RFC 4120, 7.5.1, and RFC 4121, 2.
enum class KeyUsage : int32_t {
  kEncTimestamp = 1,
  kTicket = 2,
  kAsReply = 3,
  kTgsChecksum = 6,
  kTgsAuthenticator = 7,
  kTgsReply = 8,
  kTgsReplyUnderSubkey = 9,
  kApAuthenticator = 11,
  kApReply = 12,
  kAcceptorSeal = 22,
  kAcceptorSign = 23,
  kInitiatorSeal = 24,
  kInitiatorSign = 25,
};

enum class EncFamily {
  kDes,      ///< RFC 3961, 6.2.1.
  kRc4,      ///< RFC 4757.
  kAesSha1,  ///< RFC 3962.
  kAesSha2,  ///< RFC 8009.
};

/// Sizes are in bytes.
struct EncTypeInfo {
  constexpr bool IsAes() const { return family == EncFamily::kAesSha1 || family == EncFamily::kAesSha2; }

  EncType type;
  std::string_view name;
  EncFamily family;
  /// Also that of the derived key Ke.
  size_t keySize;
  size_t confounderSize;
  size_t macSize;
  int32_t checksumType;

  // For AES alone.
  EngineId hmac = EngineId::kNone;
  /// Of the derived keys Ki and Kc.
  size_t macKeySize = 0;
  uint32_t defaultIterations = 0;
};

/// Null for a type that is not supported.
const EncTypeInfo* FindEncType(EncType type);
inline bool IsSupportedEncType(EncType type) { return FindEncType(type) != nullptr; }

/// "Unknown" for a type that is not supported.
std::string_view EncTypeName(EncType type);
/// Without regard to case; else kNone.
EncType EncTypeFromName(std::string_view name);

}  // namespace tamble
