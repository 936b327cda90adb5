/*
 * Translates between the names of signature algorithms in settings and traces and their 16-bit
 * codes in TLS, and tells which hash a code uses. Constant tables hold the names, and the lookups
 * return pointers into them or null. TLS 1.3 schemes have one name each, while TLS 1.2 algorithms
 * are written as "hash-signature" and each half is looked up in its own table. Parsing of TLS 1.2
 * text ignores case and skips unknown pieces, whereas the name check is exact.
 */
#include "tls/signature_scheme.h"

#include <algorithm>

#include "framework/table_lookup.h"
#include "tls/name_list.h"

namespace tamble {
namespace {

struct NamedCode {
  uint16_t code;
  std::string_view name;
};

constexpr NamedCode kSchemes[] = {
    {Tls12SignaturePair(TlsHash::kSha256, Tls12Signature::kRsa), "rsa_pkcs1_sha256"},
    {Tls12SignaturePair(TlsHash::kSha384, Tls12Signature::kRsa), "rsa_pkcs1_sha384"},
    {Tls12SignaturePair(TlsHash::kSha512, Tls12Signature::kRsa), "rsa_pkcs1_sha512"},
    {kEcdsaSecp256r1Sha256, "ecdsa_secp256r1_sha256"},
    {kEcdsaSecp384r1Sha384, "ecdsa_secp384r1_sha384"},
    {kEcdsaSecp521r1Sha512, "ecdsa_secp521r1_sha512"},
    {kRsaPssSha256, "rsa_pss_sha256"},
    {kRsaPssSha384, "rsa_pss_sha384"},
    {kRsaPssSha512, "rsa_pss_sha512"},
    {kEd25519Scheme, "ed25519"},
    {kEd448Scheme, "ed448"},
};

/// Known by name in the trace, but not in the settings, whose PSS names cover these too.
constexpr NamedCode kPssKeySchemes[] = {
    {kRsaPssPssSha256, "rsa_pss_pss_sha256"},
    {kRsaPssPssSha384, "rsa_pss_pss_sha384"},
    {kRsaPssPssSha512, "rsa_pss_pss_sha512"},
};

// In the order of the scheme codes, as PssHash uses the distance from the first code as the index.
constexpr TlsHash kPssHashes[] = {TlsHash::kSha256, TlsHash::kSha384, TlsHash::kSha512};

constexpr NamedCode kPairHashes[] = {{0, "none"},   {1, "md5"},    {2, "sha1"},   {3, "sha224"},
                                     {4, "sha256"}, {5, "sha384"}, {6, "sha512"}, {255, "all"}};
constexpr NamedCode kPairSignatures[] = {{0, "anonymous"}, {1, "rsa"}, {2, "dsa"}, {3, "ecdsa"}, {255, "all"}};

// Gives kNone for a scheme that is not PSS, which is what IsPssScheme tests.
TlsHash PssHash(uint16_t scheme) {
  for (const uint16_t first : {kRsaPssSha256, kRsaPssPssSha256}) {
    // A scheme below the first code wraps to a huge index and fails the range check, so one
    // comparison covers both ends. kRsaPssSha384 is one above kRsaPssSha256 and gives index 1,
    // SHA-384.
    const size_t index = size_t{scheme} - first;
    if (index < std::size(kPssHashes)) return kPssHashes[index];
  }
  return TlsHash::kNone;
}

const NamedCode* FindIgnoreCase(std::span<const NamedCode> table, std::string_view name) {
  for (const NamedCode& row : table) {
    if (EqualsIgnoreCase(row.name, name)) return &row;
  }
  return nullptr;
}

const NamedCode* FindExact(std::span<const NamedCode> table, std::string_view name) {
  const NamedCode* row = FindIgnoreCase(table, name);
  return row != nullptr && row->name == name ? row : nullptr;
}

/// The two halves of "hash-signature", trimmed.
SplitText SplitPair(std::string_view piece) {
  const SplitText split = SplitAtChar(piece, '-');
  return {Trimmed(split.before), Trimmed(split.after)};
}

// The wildcard works one way: a listed "all" covers any name, but the name "all" is covered only
// by a listed "all".
bool Covers(std::string_view listed, std::string_view name) {
  return EqualsIgnoreCase(listed, name) || EqualsIgnoreCase(listed, "all");
}

}  // namespace

std::string_view SignatureSchemeName(uint16_t scheme) {
  const NamedCode* row = FindRow(kSchemes, &NamedCode::code, scheme);
  if (row == nullptr) row = FindRow(kPssKeySchemes, &NamedCode::code, scheme);
  return row != nullptr ? std::string_view(row->name) : std::string_view();
}

TlsHash SignatureSchemeHash(uint16_t scheme) {
  // In a TLS 1.2 pair, the high byte is the hash: 0x0401 gives 4, SHA-256. PSS and EdDSA codes
  // have 8 there, beyond SHA-512, so PssHash decides, and EdDSA ends as kNone.
  const auto hash = static_cast<TlsHash>(scheme >> 8);
  return hash <= TlsHash::kSha512 ? hash : PssHash(scheme);
}

bool IsPssScheme(uint16_t scheme) { return PssHash(scheme) != TlsHash::kNone; }

// The PKCS #1 schemes are left out, as TLS 1.3 allows them in certificates but not for signing the
// handshake (RFC 8446, 4.2.3).
bool SignsTls13Handshakes(uint16_t scheme) {
  constexpr uint16_t kEcdsaSchemes[] = {kEcdsaSecp256r1Sha256, kEcdsaSecp384r1Sha384, kEcdsaSecp521r1Sha512};
  return IsPssScheme(scheme) || IsEdDsaScheme(scheme) ||
         std::ranges::find(kEcdsaSchemes, scheme) != std::end(kEcdsaSchemes);
}

Status SignatureSchemeCodes(std::string_view names, CodeList& schemes) {
  schemes.Clear();
  for (const std::string_view name : NameList(names, ',')) {
    const NamedCode* scheme = FindExact(kSchemes, name);
    // One unknown name, or one in the wrong case, fails the whole list. The schemes before it
    // remain in the output.
    if (scheme == nullptr) return kFailed;
    TRY(schemes.Append(scheme->code));
  }
  return kOk;
}

Status Tls12SignatureAlgorithmCodes(std::string_view text, CodeList& pairs) {
  pairs.Clear();
  for (const std::string_view piece : NameList(text, ',')) {
    const SplitText pair = SplitPair(piece);
    const NamedCode* hash = FindIgnoreCase(kPairHashes, pair.before);
    const NamedCode* signature = FindIgnoreCase(kPairSignatures, pair.after);
    // "sha256-rsa" becomes 4 << 8 | 1, which is 0x0401. "all" is not expanded but gives the byte
    // 255, so "sha256-all" becomes 0x04FF.
    if (hash != nullptr && signature != nullptr) TRY(pairs.Append(hash->code << 8 | signature->code));
  }
  return kOk;
}

bool IsTls12SignatureAlgorithmName(std::string_view piece) {
  const SplitText pair = SplitPair(piece);
  return FindExact(kPairHashes, pair.before) != nullptr && FindExact(kPairSignatures, pair.after) != nullptr;
}

// One piece has to cover both halves: "sha256-rsa,sha1-ecdsa" does not allow SHA-1 with RSA, but
// "all-rsa" does. An empty list allows nothing.
bool IsTls12SignatureAlgorithmAllowed(std::string_view text, std::string_view hashName,
                                      std::string_view signatureName) {
  for (const std::string_view piece : NameList(text, ',')) {
    const SplitText pair = SplitPair(piece);
    if (Covers(pair.before, hashName) && Covers(pair.after, signatureName)) return true;
  }
  return false;
}

}  // namespace tamble
