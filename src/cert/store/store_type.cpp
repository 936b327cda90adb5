#include "cert/store/store_type.h"

#include <algorithm>
#include <initializer_list>

namespace tamble {
namespace {

using enum StoreType;

bool IsOneOf(StoreType type, std::initializer_list<StoreType> types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

/// One member stands for each group of types that may be taken for one another.
StoreType GroupOf(StoreType type) {
  if (IsOneOf(type, {kPublicKeyFile, kSshPublicKeyFile})) return kPemFile;
  if (IsOneOf(type, {kPublicKeyData, kSshPublicKeyData})) return kPemData;
  return type == kPkcs11 ? kSecurityKey : type;
}

}  // namespace

bool IsFileStoreType(StoreType type) {
  return IsOneOf(GroupOf(type),
                 {kPfxFile, kKeystoreFile, kPemFile, kP7bFile, kPpkFile, kXmlFile, kJwkFile, kForeignFile, kAuto});
}

bool StoreTypeFits(StoreType configured, StoreType detected) {
  return IsSystemStoreType(configured) || GroupOf(configured) == GroupOf(detected);
}

}  // namespace tamble
