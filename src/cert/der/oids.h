/*
 * Holds object identifiers as compile-time dotted text, the form that `DecodeOidContent` produces
 * and `DerAppendOid` accepts. Decoded identifiers can thus be compared with these constants as
 * plain text, which works only while each is written without leading zeros or blanks. The lookup
 * tables for names are partly built from them, so changing a value here also changes what those
 * tables recognise.
 */
#pragma once

// The object identifiers that the code acts on, as dotted text.

#include <string_view>

namespace tamble::oid {

// Public keys and signatures.
inline constexpr std::string_view kRsaEncryption = "1.2.840.113549.1.1.1";
// The hash and the mask function of OAEP are in the parameters, not in the identifier.
inline constexpr std::string_view kRsaOaep = "1.2.840.113549.1.1.7";
// Not an algorithm for keys or signatures: it names the mask generation function inside the
// parameters of OAEP and PSS.
inline constexpr std::string_view kMgf1 = "1.2.840.113549.1.1.8";
// Can mark a key as well as a signature. The hash is given by the parameters, unlike in the
// identifiers below that name it themselves.
inline constexpr std::string_view kRsaPss = "1.2.840.113549.1.1.10";
inline constexpr std::string_view kMd2WithRsa = "1.2.840.113549.1.1.2";
inline constexpr std::string_view kMd4WithRsa = "1.2.840.113549.1.1.3";
inline constexpr std::string_view kMd5WithRsa = "1.2.840.113549.1.1.4";
inline constexpr std::string_view kSha1WithRsa = "1.2.840.113549.1.1.5";
inline constexpr std::string_view kSha256WithRsa = "1.2.840.113549.1.1.11";
inline constexpr std::string_view kSha384WithRsa = "1.2.840.113549.1.1.12";
inline constexpr std::string_view kSha512WithRsa = "1.2.840.113549.1.1.13";
// The last number does not follow the size of the hash: SHA-224 is 14, after 11 to 13 for SHA-256
// to SHA-512.
inline constexpr std::string_view kSha224WithRsa = "1.2.840.113549.1.1.14";
inline constexpr std::string_view kDsa = "1.2.840.10040.4.1";
inline constexpr std::string_view kDsaWithSha1 = "1.2.840.10040.4.3";
inline constexpr std::string_view kDsaWithSha256 = "2.16.840.1.101.3.4.3.2";
// Says only that the key is an elliptic curve key; the curve is named or described in the
// parameters beside it.
inline constexpr std::string_view kEcPublicKey = "1.2.840.10045.2.1";
inline constexpr std::string_view kEcdsaWithSha1 = "1.2.840.10045.4.1";
inline constexpr std::string_view kEcdsaWithSha224 = "1.2.840.10045.4.3.1";
inline constexpr std::string_view kEcdsaWithSha256 = "1.2.840.10045.4.3.2";
inline constexpr std::string_view kEcdsaWithSha384 = "1.2.840.10045.4.3.3";
inline constexpr std::string_view kEcdsaWithSha512 = "1.2.840.10045.4.3.4";
// X25519 and X448 are for key agreement, Ed25519 and Ed448 for signatures, though their numbers
// adjoin.
inline constexpr std::string_view kX25519 = "1.3.101.110";
inline constexpr std::string_view kX448 = "1.3.101.111";
inline constexpr std::string_view kEd25519 = "1.3.101.112";
inline constexpr std::string_view kEd448 = "1.3.101.113";

// Hashes.
inline constexpr std::string_view kMd2 = "1.2.840.113549.2.2";
inline constexpr std::string_view kMd5 = "1.2.840.113549.2.5";
// SHA-1 lies under another root arc than the other hashes here.
inline constexpr std::string_view kSha1 = "1.3.14.3.2.26";
inline constexpr std::string_view kSha256 = "2.16.840.1.101.3.4.2.1";
inline constexpr std::string_view kSha384 = "2.16.840.1.101.3.4.2.2";
inline constexpr std::string_view kSha512 = "2.16.840.1.101.3.4.2.3";
// SHA-224 again has the highest last number of the four SHA-2 hashes.
inline constexpr std::string_view kSha224 = "2.16.840.1.101.3.4.2.4";

// Password-based encryption (RFC 8018).
inline constexpr std::string_view kPbkdf2 = "1.2.840.113549.1.5.12";
// Names only the scheme. Its parameters name the key derivation, such as `kPbkdf2`, and the
// cipher, such as `kAes256Cbc`.
inline constexpr std::string_view kPbes2 = "1.2.840.113549.1.5.13";
// The default pseudorandom function of PBKDF2, which DER leaves out of the parameters: an absent
// field means this one.
inline constexpr std::string_view kHmacWithSha1 = "1.2.840.113549.2.7";
inline constexpr std::string_view kHmacWithSha256 = "1.2.840.113549.2.9";
inline constexpr std::string_view kDesEde3Cbc = "1.2.840.113549.3.7";
inline constexpr std::string_view kAes128Cbc = "2.16.840.1.101.3.4.1.2";
inline constexpr std::string_view kAes256Cbc = "2.16.840.1.101.3.4.1.42";

// Content types and attributes (RFC 5652), and the bags and attributes of PKCS #12 (RFC 7292).
inline constexpr std::string_view kData = "1.2.840.113549.1.7.1";
inline constexpr std::string_view kSignedData = "1.2.840.113549.1.7.2";
inline constexpr std::string_view kEnvelopedData = "1.2.840.113549.1.7.3";
inline constexpr std::string_view kEncryptedData = "1.2.840.113549.1.7.6";
inline constexpr std::string_view kContentType = "1.2.840.113549.1.9.3";
inline constexpr std::string_view kMessageDigest = "1.2.840.113549.1.9.4";
inline constexpr std::string_view kSigningTime = "1.2.840.113549.1.9.5";
// The three bag identifiers tell what a PKCS #12 bag holds: a plain private key, an encrypted one
// or a certificate.
inline constexpr std::string_view kKeyBag = "1.2.840.113549.1.12.10.1.1";
inline constexpr std::string_view kShroudedKeyBag = "1.2.840.113549.1.12.10.1.2";
inline constexpr std::string_view kCertBag = "1.2.840.113549.1.12.10.1.3";
inline constexpr std::string_view kFriendlyName = "1.2.840.113549.1.9.20";
// Ties a private key to its certificate: both bags carry the same value.
inline constexpr std::string_view kLocalKeyId = "1.2.840.113549.1.9.21";
// Stands inside a certificate bag and gives the kind of certificate, so it does not replace
// `kCertBag`.
inline constexpr std::string_view kX509Certificate = "1.2.840.113549.1.9.22.1";

// Names and extensions of certificates (RFC 5280).
inline constexpr std::string_view kCommonName = "2.5.4.3";
/// A mail address in a Name (PKCS #9), which name constraints treat as an rfc822Name.
inline constexpr std::string_view kEmailAddress = "1.2.840.113549.1.9.1";
inline constexpr std::string_view kSubjectKeyIdentifier = "2.5.29.14";
inline constexpr std::string_view kKeyUsage = "2.5.29.15";
inline constexpr std::string_view kSubjectAltName = "2.5.29.17";
inline constexpr std::string_view kBasicConstraints = "2.5.29.19";
inline constexpr std::string_view kNameConstraints = "2.5.29.30";
inline constexpr std::string_view kCrlDistributionPoints = "2.5.29.31";
inline constexpr std::string_view kCertificatePolicies = "2.5.29.32";
inline constexpr std::string_view kAuthorityKeyIdentifier = "2.5.29.35";
inline constexpr std::string_view kExtendedKeyUsage = "2.5.29.37";
// Lies directly below `kExtendedKeyUsage`, but is a value within that extension. Comparing by
// prefix would confuse the two.
inline constexpr std::string_view kAnyExtendedKeyUsage = "2.5.29.37.0";
inline constexpr std::string_view kServerAuth = "1.3.6.1.5.5.7.3.1";
inline constexpr std::string_view kClientAuth = "1.3.6.1.5.5.7.3.2";
// This is the extension; `kOcsp` and `kCaIssuers` are access methods listed inside it.
inline constexpr std::string_view kAuthorityInfoAccess = "1.3.6.1.5.5.7.1.1";
inline constexpr std::string_view kOcsp = "1.3.6.1.5.5.7.48.1";
inline constexpr std::string_view kCaIssuers = "1.3.6.1.5.5.7.48.2";

// OCSP (RFC 6960).
inline constexpr std::string_view kOcspSigning = "1.3.6.1.5.5.7.3.9";
// The type of a basic response, one arc below `kOcsp`, so the whole text has to be compared here
// too.
inline constexpr std::string_view kOcspBasic = "1.3.6.1.5.5.7.48.1.1";
inline constexpr std::string_view kOcspNonce = "1.3.6.1.5.5.7.48.1.2";

}  // namespace tamble::oid
