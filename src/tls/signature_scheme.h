#pragma once

// Signature schemes (RFC 8446, 4.2.3), the hash and signature pairs of TLS 1.2 that share their code space, and the
// names of both in the settings.

#include "tls/code_list.h"
#include "tls/tls_hash.h"

namespace tamble {

inline constexpr uint16_t kEcdsaSecp256r1Sha256 = 0x0403;
inline constexpr uint16_t kEcdsaSecp384r1Sha384 = 0x0503;
inline constexpr uint16_t kEcdsaSecp521r1Sha512 = 0x0603;
inline constexpr uint16_t kRsaPssSha256 = 0x0804;
inline constexpr uint16_t kRsaPssSha384 = 0x0805;
inline constexpr uint16_t kRsaPssSha512 = 0x0806;
inline constexpr uint16_t kEd25519Scheme = 0x0807;
inline constexpr uint16_t kEd448Scheme = 0x0808;
/// PSS for a key that its certificate names as an RSASSA-PSS key. The settings cannot name these.
inline constexpr uint16_t kRsaPssPssSha256 = 0x0809;
inline constexpr uint16_t kRsaPssPssSha384 = 0x080A;
inline constexpr uint16_t kRsaPssPssSha512 = 0x080B;

/// The second byte of a TLS 1.2 pair.
enum class Tls12Signature : uint8_t { kRsa = 1, kDsa = 2, kEcdsa = 3 };

constexpr uint16_t Tls12SignaturePair(TlsHash hash, Tls12Signature signature) {
  return static_cast<uint16_t>(static_cast<unsigned>(hash) << 8 | static_cast<unsigned>(signature));
}

/// Empty for a scheme that we do not know by name.
std::string_view SignatureSchemeName(uint16_t scheme);
/// kNone for EdDSA, which signs the message itself, and for a scheme that we do not know.
TlsHash SignatureSchemeHash(uint16_t scheme);
bool IsPssScheme(uint16_t scheme);
constexpr bool IsPssKeyScheme(uint16_t scheme) { return scheme >= kRsaPssPssSha256 && scheme <= kRsaPssPssSha512; }
/// rsa_pss_pss_* for rsa_pss_rsae_* with the same hash.
constexpr uint16_t PssKeySchemeOf(uint16_t scheme) { return scheme + (kRsaPssPssSha256 - kRsaPssSha256); }
constexpr bool IsEdDsaScheme(uint16_t scheme) { return scheme == kEd25519Scheme || scheme == kEd448Scheme; }
/// PKCS #1 v1.5 signs only certificates in TLS 1.3, and the other schemes handshakes too (RFC 8446, 4.2.3).
bool SignsTls13Handshakes(uint16_t scheme);
inline bool IsKnownScheme(uint16_t scheme) {
  return SignatureSchemeHash(scheme) != TlsHash::kNone || IsEdDsaScheme(scheme);
}

/// The codes of a TLS13SignatureAlgorithms value; kFailed for an unknown name.
Status SignatureSchemeCodes(std::string_view names, CodeList& schemes);

/// The pairs of a TLS12SignatureAlgorithms value such as "sha256-rsa,sha1-dsa". Other pieces are passed over.
Status Tls12SignatureAlgorithmCodes(std::string_view text, CodeList& pairs);
/// Whether a piece of that setting is well-formed, and in lower case.
bool IsTls12SignatureAlgorithmName(std::string_view piece);
/// Whether the setting lists this hash ("sha256") with this signature ("rsa"); "all" stands for any of either.
bool IsTls12SignatureAlgorithmAllowed(std::string_view text, std::string_view hashName, std::string_view signatureName);

}  // namespace tamble
