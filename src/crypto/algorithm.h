#pragma once

// The identifiers of algorithms and providers, and the names that stand for them.

#include <cstdint>
#include <string_view>

#include "crypto/hash/hash_id.h"

namespace tamble {

/// What a component's engine implements.
enum class EngineId : int32_t {
  kNone = -1,

  kAes = 0,
  kDes,
  kTripleDes,
  kCast5,
  kBlowfish,
  kTwofish,
  kIdea,
  kRc4,
  kRc2,
  kTea,
  kXtea,
  kXxtea,
  kRijndael,
  kChaCha20,
  kSalsa20,

  kAesGcm = 15,
  kAesOcb,
  kChaCha20Poly1305,

  kRsa = 18,
  kDsa = 19,
  kEc = 22,

  kSha1 = 23,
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
  kMd5Sha1,
  kSha3_224,
  kSha3_256,
  kSha3_384,
  kSha3_512,
  kShake128,
  kShake256,
  kKeccak224,
  kKeccak256,
  kKeccak384,
  kKeccak512,

  kHmacSha1 = 45,
  kHmacMd5,
  kHmacSha256,
  kHmacSha224,
  kHmacSha512,
  kHmacSha384,
  kHmacRipemd160,

  /// What CipherIdFromName gives for a name that it does not know.
  kUnknownCipher = 2001,
};

/// Who implements an algorithm: this library, Windows, or whichever the factory prefers. FIPS mode overrules all three.
enum class Provider : int32_t { kOwn = 0, kPlatform = 1, kDefault = 2 };

constexpr bool IsCipherAlgorithmId(EngineId id) { return id >= EngineId::kAes && id <= EngineId::kSalsa20; }
constexpr bool IsAeadAlgorithmId(EngineId id) { return id >= EngineId::kAesGcm && id <= EngineId::kChaCha20Poly1305; }
constexpr bool IsHashAlgorithmId(EngineId id) { return id >= EngineId::kSha1 && id <= EngineId::kKeccak512; }
constexpr bool IsKeccakAlgorithmId(EngineId id) { return id >= EngineId::kKeccak224 && id <= EngineId::kKeccak512; }
constexpr bool IsHmacAlgorithmId(EngineId id) { return id >= EngineId::kHmacSha1 && id <= EngineId::kHmacRipemd160; }

// Names match without regard to case.

/// For "SHA256", "SHA-256", "SHA3-256" and the like; else kNone.
EngineId HashIdFromName(std::string_view name);
/// For a name that holds "HMAC" and, after its first character, a hash name without a hyphen; else kNone.
EngineId HmacIdFromName(std::string_view name);
/// For "aes", "3des", "aes-gcm" and the like, with any blanks around them; else kUnknownCipher.
EngineId CipherIdFromName(std::string_view name);
/// Empty unless `id` is a cipher.
std::string_view CipherNameFromId(EngineId id);

/// The usual block size of a cipher in bits; else -1.
int32_t CipherBlockBits(EngineId id);
/// The bytes that a hash or an HMAC gives; else -1.
int32_t AlgorithmDigestLength(EngineId id);

/// The hash function behind a hash engine, or behind an HMAC engine; else HashId::kNone.
HashId InternalHashIdFromEngineId(EngineId id);
HashId InternalHashIdFromHmacId(EngineId id);

}  // namespace tamble
