#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tamble {

/// A hash of record MACs, key derivations and signatures. Up to kSha512 the values are those of RFC 5246, 7.4.1.4.1.
enum class TlsHash : uint8_t { kNone, kMd5, kSha1, kSha224, kSha256, kSha384, kSha512, kMd5Sha1 };

/// The name by which the hash engines know it; empty for kNone.
constexpr std::string_view HashName(TlsHash hash) {
  constexpr std::string_view kNames[] = {"", "MD5", "SHA1", "SHA224", "SHA256", "SHA384", "SHA512", "MD5SHA1"};
  return kNames[static_cast<size_t>(hash)];
}

constexpr size_t HashLength(TlsHash hash) {
  constexpr uint8_t kLengths[] = {0, 16, 20, 28, 32, 48, 64, 36};
  return kLengths[static_cast<size_t>(hash)];
}

inline constexpr size_t kMaxTlsHashLength = HashLength(TlsHash::kSha512);

}  // namespace tamble
