#include "auth/kerberos/enc_type.h"

#include "framework/table_lookup.h"
#include "framework/text.h"

namespace tamble {
namespace {

using enum EncType;
using enum EncFamily;

constexpr EncTypeInfo kEncTypes[] = {
    {kDesCbcMd5, "des-cbc-md5", kDes, 8, 8, 16, 1},
    {kRc4Hmac, "rc4-hmac", kRc4, 16, 8, 16, 7},
    {kAes128Sha1, "aes128-cts-hmac-sha1-96", kAesSha1, 16, 16, 12, 15, EngineId::kHmacSha1, 16, 4096},
    {kAes256Sha1, "aes256-cts-hmac-sha1-96", kAesSha1, 32, 16, 12, 16, EngineId::kHmacSha1, 32, 4096},
    {kAes128Sha256, "aes128-cts-hmac-sha256-128", kAesSha2, 16, 16, 16, 19, EngineId::kHmacSha256, 16, 32768},
    {kAes256Sha384, "aes256-cts-hmac-sha384-192", kAesSha2, 32, 16, 24, 20, EngineId::kHmacSha384, 24, 32768},
};

}  // namespace

const EncTypeInfo* FindEncType(EncType type) { return FindRow(kEncTypes, &EncTypeInfo::type, type); }

std::string_view EncTypeName(EncType type) {
  const EncTypeInfo* info = FindEncType(type);
  return info != nullptr ? info->name : "Unknown";
}

EncType EncTypeFromName(std::string_view name) {
  const EncTypeInfo* info =
      FindRowIf(kEncTypes, [&](const EncTypeInfo& row) { return EqualsIgnoreCase(row.name, name); });
  return info != nullptr ? info->type : kNone;
}

}  // namespace tamble
