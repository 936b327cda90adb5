/*
 * Translates names and numeric selectors into the wide-string identifiers that CNG expects, by
 * table lookup or switch. The functions differ in how they treat unknown input: signature hashes
 * give an error, key derivation gives an empty string, and PBKDF2 falls back to SHA-256.
 */
#include "crypto/platform/cng_names.h"

#include <span>

#include "crypto/crypto_status.h"
#include "framework/text.h"

namespace tamble {
namespace {

struct Name {
  std::string_view name;
  const wchar_t* identifier;
};

constexpr Name kSignatureHashes[] = {
    {"", L"SHA1"},   {"SHA1", L"SHA1"}, {"SHA256", L"SHA256"}, {"SHA384", L"SHA384"}, {"SHA512", L"SHA512"},
    {"MD2", L"MD2"}, {"MD4", L"MD4"},   {"MD5", L"MD5"},       {"RAW", nullptr},      {"MD5SHA1", nullptr},
};

// SHA-256 has no entry because the fallback in CngPrfHashName covers it.
constexpr Name kPrfHashes[] = {
    {"HMACSHA1", L"SHA1"}, {"HMACSHA384", L"SHA384"}, {"HMACSHA512", L"SHA512"}, {"HMACMD5", L"MD5"}};

// Seven plain hashes, then five under HMAC.
constexpr const wchar_t* kKdfHashes[] = {L"SHA1", L"SHA256", L"SHA384", L"SHA512", L"MD2",    L"MD4",
                                         L"MD5",  L"SHA1",   L"SHA256", L"SHA384", L"SHA512", L"MD5"};

const Name* Find(std::span<const Name> names, std::string_view name) {
  for (const Name& entry : names) {
    if (EqualsIgnoreCase(entry.name, name)) return &entry;
  }
  return nullptr;
}

}  // namespace

Status CngHashAlgorithmName(std::string_view name, const wchar_t*& identifier) {
  const Name* entry = Find(kSignatureHashes, name);
  if (entry == nullptr) return kNotOfferedByProvider;
  // A null identifier is a valid result here, so callers must tell "RAW" from an unknown name by
  // the status.
  identifier = entry->identifier;
  return kOk;
}

const wchar_t* CngKdfHashName(int32_t selector) {
  // Selectors 1 and 8 both give "SHA256"; the returned name does not show that 8 stands for HMAC.
  return selector >= 0 && selector < std::ssize(kKdfHashes) ? kKdfHashes[selector] : L"";
}

const wchar_t* CngKdfName(int32_t kind) {
  switch (kind) {
    case 0: return L"HASH";
    case 1: return L"HMAC";
    case 2: return L"TLS_PRF";
    case 99: return L"TRUNCATE";
    default: return L"";
  }
}

const wchar_t* CngPrfHashName(std::string_view name) {
  const Name* entry = Find(kPrfHashes, name);
  return entry != nullptr ? entry->identifier : L"SHA256";
}

}  // namespace tamble
