/*
 * Keeps one table of hash ids, digest lengths and accepted names, which both lookups search, so a
 * new hash needs a row here to have a length or a name.
 */
#include "crypto/hash/hash_id.h"

#include <array>

#include "framework/table_lookup.h"
#include "framework/text.h"

namespace tamble {
namespace {

using enum HashId;

struct Hash {
  HashId id;
  size_t digestLength;
  // Rows with fewer than three spellings leave the rest as empty views.
  std::array<std::string_view, 3> names;
};

// No length may exceed kMaxDigestLength, which sizes the output array of HashContext.
constexpr Hash kHashes[] = {
    {kSha1, 20, {"SHA1", "SHA-1"}},
    {kMd5, 16, {"MD5"}},
    {kSha256, 32, {"SHA256", "SHA-256"}},
    {kSha224, 28, {"SHA224", "SHA-224"}},
    {kSha512, 64, {"SHA512", "SHA-512"}},
    {kSha512_224, 28, {"SHA512/224", "SHA-512/224"}},
    {kSha512_256, 32, {"SHA512/256", "SHA-512/256"}},
    {kSha384, 48, {"SHA384", "SHA-384"}},
    {kRipemd160, 20, {"RIPEMD160", "RIPEMD-160", "MD160"}},
    {kMd4, 16, {"MD4"}},
    {kMd2, 16, {"MD2"}},
    {kMd5Sha1, 36, {"MD5SHA1"}},
    {kSha3_224, 28, {"SHA3_224", "SHA-3-224"}},
    {kSha3_256, 32, {"SHA3_256", "SHA-3-256"}},
    {kSha3_384, 48, {"SHA3_384", "SHA-3-384"}},
    {kSha3_512, 64, {"SHA3_512", "SHA-3-512"}},
    {kShake128, 32, {"SHAKE128"}},
    {kShake256, 64, {"SHAKE256"}},
};

}  // namespace

size_t HashDigestLength(HashId id) {
  const Hash* hash = FindRow(kHashes, &Hash::id, id);
  return hash != nullptr ? hash->digestLength : 0;
}

HashId InternalHashIdFromName(std::string_view name) {
  // An empty name would otherwise match the unused third spelling of the first row and select
  // SHA-1.
  if (name.empty()) return kNone;
  for (const Hash& hash : kHashes) {
    for (const std::string_view spelling : hash.names) {
      if (EqualsIgnoreCase(name, spelling)) return hash.id;
    }
  }
  return kNone;
}

}  // namespace tamble
