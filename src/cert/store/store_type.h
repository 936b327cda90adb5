#pragma once

#include <cstdint>

namespace tamble {

/// Where a certificate is kept, and in which format. Settings carry these numbers.
enum class StoreType : int32_t {
  kUser = 0,
  kMachine = 1,
  kPfxFile = 2,
  kPfxData = 3,
  /// No reader detects these two, nor kForeignFile.
  kKeystoreFile = 4,
  kKeystoreData = 5,
  /// Also a binary certificate.
  kPemFile = 6,
  kPemData = 7,
  kPublicKeyFile = 8,
  kPublicKeyData = 9,
  kSshPublicKeyData = 10,
  kP7bFile = 11,
  kP7bData = 12,
  kSshPublicKeyFile = 13,
  kPpkFile = 14,
  kPpkData = 15,
  kXmlFile = 16,
  kXmlData = 17,
  kJwkFile = 18,
  kJwkData = 19,
  kSecurityKey = 20,
  kForeignFile = 21,
  kPkcs11 = 23,
  /// A file or data, in any format.
  kAuto = 99,
};

constexpr bool IsSystemStoreType(StoreType type) { return type == StoreType::kUser || type == StoreType::kMachine; }

/// Whether the store may be named by a file name.
bool IsFileStoreType(StoreType type);

/// Whether a store that was configured as one type may turn out to be the other. kAuto is the caller's to allow.
bool StoreTypeFits(StoreType configured, StoreType detected);

}  // namespace tamble
