/*
 * Translates between algorithm names, engine ids and hash ids, using constant tables and no
 * changing state. Ciphers and HMACs are looked up row by row, while plain hashes are converted by
 * arithmetic, since both enums number them in the same order. A digest length takes two steps: the
 * engine id becomes a HashId, which then gives the length. A failed lookup returns a marker such
 * as kNone, kUnknownCipher, -1 or an empty text.
 */
#include "crypto/algorithm.h"

#include "framework/table_lookup.h"
#include "framework/text.h"

namespace tamble {
namespace {

using enum EngineId;

struct Cipher {
  EngineId id;
  int32_t blockBits;
  std::string_view name;
  // Empty for a cipher with a single name.
  std::string_view otherName;
};

constexpr Cipher kCiphers[] = {
    {kAes, 128, "aes"},
    {kDes, 64, "des"},
    {kTripleDes, 64, "3des", "tripledes"},
    {kCast5, 64, "cast5", "cast128"},
    {kBlowfish, 64, "blowfish"},
    {kTwofish, 128, "twofish"},
    {kIdea, 64, "idea"},
    {kRc4, 64, "rc4", "arcfour"},
    {kRc2, 64, "rc2"},
    {kTea, 64, "tea"},
    {kXtea, 64, "xtea", "blocktea"},
    {kXxtea, 64, "xxtea", "correctedblocktea"},
    {kRijndael, 128, "rijndael"},
    {kChaCha20, 512, "chacha20"},
    {kSalsa20, 512, "salsa20"},
    {kAesGcm, 128, "aes-gcm"},
    {kAesOcb, 128, "aes-ocb"},
    {kChaCha20Poly1305, 128, "chacha20-poly1305"},
};

struct Hmac {
  EngineId id;
  HashId hash;
  std::string_view keyword;
};

// In the order in which a name is searched for the keywords.
constexpr Hmac kHmacs[] = {
    {kHmacSha1, HashId::kSha1, "SHA1"},
    {kHmacSha224, HashId::kSha224, "SHA224"},
    {kHmacSha256, HashId::kSha256, "SHA256"},
    {kHmacSha384, HashId::kSha384, "SHA384"},
    {kHmacSha512, HashId::kSha512, "SHA512"},
    {kHmacMd5, HashId::kMd5, "MD5"},
    {kHmacRipemd160, HashId::kRipemd160, "RIPEMD"},
};

// The engines know these spellings besides those of HashContext.
constexpr std::pair<std::string_view, EngineId> kFurtherHashNames[] = {
    {"SHA3-224", kSha3_224}, {"SHA3-256", kSha3_256}, {"SHA3-384", kSha3_384}, {"SHA3-512", kSha3_512}};

// The hash engines and the hash functions are numbered in the same order.
template <class To, class From>
constexpr To Renumber(From value, From firstFrom, To firstTo) {
  // Keeps the distance from the first entry: kSha256 is 25 and kSha1 is 23, so the result lies two
  // places after firstTo.
  return To{static_cast<int32_t>(value) - static_cast<int32_t>(firstFrom) + static_cast<int32_t>(firstTo)};
}
// Stops the build when one enum gains an entry within this range and the other does not.
static_assert(Renumber(kShake256, kSha1, HashId::kSha1) == HashId::kShake256);

}  // namespace

EngineId HashIdFromName(std::string_view name) {
  if (const HashId hash = InternalHashIdFromName(name); hash != HashId::kNone) {
    return Renumber(hash, HashId::kSha1, kSha1);
  }
  const auto* row =
      FindRowIf(kFurtherHashNames, [&](const auto& entry) { return EqualsIgnoreCase(name, entry.first); });
  return row != nullptr ? row->second : kNone;
}

EngineId HmacIdFromName(std::string_view name) {
  if (FindTextIgnoreCase(name, "HMAC") == kNotFound) return kNone;
  for (const Hmac& hmac : kHmacs) {
    const size_t position = FindTextIgnoreCase(name, hmac.keyword);
    // "HMAC-SHA256" holds "SHA256" at position 5 and matches, while "SHA256-HMAC" holds it at 0
    // and ends as kNone.
    if (position != kNotFound && position > 0) return hmac.id;
  }
  return kNone;
}

EngineId CipherIdFromName(std::string_view name) {
  name = Trimmed(name);
  // Without this test an empty name would equal the empty otherName of the first row and give
  // kAes.
  if (name.empty()) return kUnknownCipher;
  const Cipher* cipher = FindRowIf(kCiphers, [&](const Cipher& row) {
    return EqualsIgnoreCase(name, row.name) || EqualsIgnoreCase(name, row.otherName);
  });
  return cipher != nullptr ? cipher->id : kUnknownCipher;
}

std::string_view CipherNameFromId(EngineId id) {
  const Cipher* cipher = FindRow(kCiphers, &Cipher::id, id);
  return cipher != nullptr ? cipher->name : "";
}

int32_t CipherBlockBits(EngineId id) {
  const Cipher* cipher = FindRow(kCiphers, &Cipher::id, id);
  return cipher != nullptr ? cipher->blockBits : -1;
}

int32_t AlgorithmDigestLength(EngineId id) {
  const HashId hash = IsHmacAlgorithmId(id) ? InternalHashIdFromHmacId(id) : InternalHashIdFromEngineId(id);
  return hash != HashId::kNone ? static_cast<int32_t>(HashDigestLength(hash)) : -1;
}

HashId InternalHashIdFromEngineId(EngineId id) {
  // Must come before the wider test, which covers the Keccak ids too. kKeccak256 gives the same
  // HashId as kSha3_256, so the result does not tell them apart.
  if (IsKeccakAlgorithmId(id)) return Renumber(id, kKeccak224, HashId::kSha3_224);
  return IsHashAlgorithmId(id) ? Renumber(id, kSha1, HashId::kSha1) : HashId::kNone;
}

HashId InternalHashIdFromHmacId(EngineId id) {
  // Searched, not renumbered: the HMAC ids skip hashes such as kSha512_224, so the two sequences
  // drift apart.
  const Hmac* hmac = FindRow(kHmacs, &Hmac::id, id);
  return hmac != nullptr ? hmac->hash : HashId::kNone;
}

}  // namespace tamble
