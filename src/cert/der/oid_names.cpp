/*
 * Translates between dotted object identifiers and the names used for them, from constant tables
 * that each serve one purpose. `NameOf` looks a table up by identifier and `OidOf` by name without
 * regard to case; the public functions choose the table and what to answer when no row fits. The
 * same identifier may have a different name in each table, so a name from one function is not a
 * key for another. A missing row is not reported as an error: a caller that must know has to
 * examine the text it gets back.
 */
#include "cert/der/oid_names.h"

#include "cert/der/oids.h"
#include "framework/table_lookup.h"

namespace tamble {
namespace {

// Both views point at string literals, so a name or identifier taken from a row stays valid for
// the whole run of the program.
struct NamedOid {
  std::string_view oid;
  std::string_view name;
};

// Read from identifier to name only. Some rows name a whole arc, such as "PKCS_1", others a single
// algorithm below it. The SHA-2 hashes and the Edwards curve algorithms have no row here, so
// `OidToName` gives their dotted text back. One algorithm can appear under two identifiers with
// two names: SHA-1 with RSA is "RSA_SHA1RSA" or "OIWSEC_sha1RSASign".
constexpr NamedOid kSymbolicNames[] = {
    {"1.2.840.113549", "RSA"},
    {"1.2.840.113549.1", "PKCS"},
    {"1.2.840.113549.2", "RSA_HASH"},
    {"1.2.840.113549.3", "RSA_ENCRYPT"},
    {"1.2.840.113549.1.1", "PKCS_1"},
    {"1.2.840.113549.1.2", "PKCS_2"},
    {"1.2.840.113549.1.3", "PKCS_3"},
    {"1.2.840.113549.1.4", "PKCS_4"},
    {"1.2.840.113549.1.5", "PKCS_5"},
    {"1.2.840.113549.1.6", "PKCS_6"},
    {"1.2.840.113549.1.7", "PKCS_7"},
    {"1.2.840.113549.1.8", "PKCS_8"},
    {"1.2.840.113549.1.9", "PKCS_9"},
    {"1.2.840.113549.1.10", "PKCS_10"},
    {"1.2.840.113549.1.12", "PKCS_12"},
    {"1.2.840.113549.1.1.1", "RSA_RSA"},
    {"1.2.840.113549.1.1.2", "RSA_MD2"},
    {"1.2.840.113549.1.1.3", "RSA_MD4"},
    {"1.2.840.113549.1.1.4", "RSA_MD5"},
    {"1.2.840.113549.1.1.5", "RSA_SHA1RSA"},
    {"1.2.840.113549.1.1.6", "RSA_SETOAEP_RSA"},
    {"1.2.840.113549.1.1.10", "RSASSA_PSS"},
    {"1.2.840.113549.1.1.11", "RSA_SHA256RSA"},
    {"1.2.840.113549.1.1.12", "RSA_SHA384RSA"},
    {"1.2.840.113549.1.1.13", "RSA_SHA512RSA"},
    {"1.2.840.113549.1.1.14", "RSA_SHA224RSA"},
    {"1.2.840.113549.1.3.1", "RSA_DH"},
    {"1.2.840.113549.1.7.1", "RSA_data"},
    {"1.2.840.113549.1.7.2", "RSA_signedData"},
    {"1.2.840.113549.1.7.3", "RSA_envelopedData"},
    {"1.2.840.113549.1.7.4", "RSA_signEnvData"},
    {"1.2.840.113549.1.7.5", "RSA_digestedData"},
    {"1.2.840.113549.1.7.6", "RSA_encryptedData"},
    {"1.2.840.113549.1.9.1", "RSA_emailAddr"},
    {"1.2.840.113549.1.9.2", "RSA_unstructName"},
    {"1.2.840.113549.1.9.3", "RSA_contentType"},
    {"1.2.840.113549.1.9.4", "RSA_messageDigest"},
    {"1.2.840.113549.1.9.5", "RSA_signingTime"},
    {"1.2.840.113549.1.9.6", "RSA_counterSign"},
    {"1.2.840.113549.1.9.7", "RSA_challengePwd"},
    {"1.2.840.113549.1.9.8", "RSA_unstructAddr"},
    {"1.2.840.113549.1.9.9", "RSA_extCertAttrs"},
    {"1.2.840.113549.1.9.15", "RSA_SMIMECapabilities"},
    {"1.2.840.113549.1.9.15.1", "RSA_preferSignedData"},
    {"1.2.840.113549.3.2", "RSA_RC2CBC"},
    {"1.2.840.113549.3.4", "RSA_RC4"},
    {"1.2.840.113549.3.7", "RSA_DES_EDE3_CBC"},
    {"1.2.840.113549.3.9", "RSA_RC5_CBCPad"},
    {"1.2.840.10046", "ANSI_x942"},
    {"1.2.840.10046.2.1", "ANSI_x942_DH"},
    {"1.2.840.10040", "X957"},
    {"1.2.840.10040.4.1", "X957_DSA"},
    {"1.2.840.10040.4.3", "DATA_STRUCTURE"},  // Deliberate: DSA with SHA-1 is recognised by this name.
    {"2.16.840.1.101.3.4.3.2", "DSA-WITH-SHA256"},
    {"2.5", "DS"},
    {"2.5.8", "DSALG"},
    {"2.5.8.1", "DSALG_CRPT"},
    {"2.5.8.2", "DSALG_HASH"},
    {"2.5.8.3", "DSALG_SIGN"},
    {"2.5.8.1.1", "DSALG_RSA"},
    {"1.3.14", "OIW"},
    {"1.3.14.3.2", "OIWSEC"},
    {"1.3.14.3.2.2", "OIWSEC_md4RSA"},
    {"1.3.14.3.2.3", "OIWSEC_md5RSA"},
    {"1.3.14.3.2.4", "OIWSEC_md4RSA2"},
    {"1.3.14.3.2.6", "OIWSEC_desECB"},
    {"1.3.14.3.2.7", "OIWSEC_desCBC"},
    {"1.3.14.3.2.8", "OIWSEC_desOFB"},
    {"1.3.14.3.2.9", "OIWSEC_desCFB"},
    {"1.3.14.3.2.10", "OIWSEC_desMAC"},
    {"1.3.14.3.2.11", "OIWSEC_rsaSign"},
    {"1.3.14.3.2.12", "OIWSEC_dsa"},
    {"1.3.14.3.2.13", "OIWSEC_shaDSA"},
    {"1.3.14.3.2.14", "OIWSEC_mdc2RSA"},
    {"1.3.14.3.2.15", "OIWSEC_shaRSA"},
    {"1.3.14.3.2.16", "OIWSEC_dhCommMod"},
    {"1.3.14.3.2.17", "OIWSEC_desEDE"},
    {"1.3.14.3.2.18", "OIWSEC_sha"},
    {"1.3.14.3.2.19", "OIWSEC_mdc2"},
    {"1.3.14.3.2.20", "OIWSEC_dsaComm"},
    {"1.3.14.3.2.21", "OIWSEC_dsaCommSHA"},
    {"1.3.14.3.2.22", "OIWSEC_rsaXchg"},
    {"1.3.14.3.2.23", "OIWSEC_keyHashSeal"},
    {"1.3.14.3.2.24", "OIWSEC_md2RSASign"},
    {"1.3.14.3.2.25", "OIWSEC_md5RSASign"},
    {"1.3.14.3.2.26", "OIWSEC_sha1"},
    {"1.3.14.3.2.27", "OIWSEC_dsaSHA1"},
    {"1.3.14.3.2.28", "OIWSEC_dsaCommSHA1"},
    {"1.3.14.3.2.29", "OIWSEC_sha1RSASign"},
    {"1.3.14.7.2", "OIWDIR"},
    {"1.3.14.7.2.1", "OIWDIR_CRPT"},
    {"1.3.14.7.2.2", "OIWDIR_HASH"},
    {"1.3.14.7.2.3", "OIWDIR_SIGN"},
    {"1.3.14.7.2.2.1", "OIWDIR_md2"},
    {"1.3.14.7.2.3.1", "OIWDIR_md2RSA"},
    {"2.16.840.1.101.2.1", "INFOSEC"},
    {"2.16.840.1.101.2.1.1.1", "INFOSEC_sdnsSignature"},
    {"2.16.840.1.101.2.1.1.2", "INFOSEC_mosaicSignature"},
    {"2.16.840.1.101.2.1.1.3", "INFOSEC_sdnsConfidentiality"},
    {"2.16.840.1.101.2.1.1.4", "INFOSEC_mosaicConfidentiality"},
    {"2.16.840.1.101.2.1.1.5", "INFOSEC_sdnsIntegrity"},
    {"2.16.840.1.101.2.1.1.6", "INFOSEC_mosaicIntegrity"},
    {"2.16.840.1.101.2.1.1.7", "INFOSEC_sdnsTokenProtection"},
    {"2.16.840.1.101.2.1.1.8", "INFOSEC_mosaicTokenProtection"},
    {"2.16.840.1.101.2.1.1.9", "INFOSEC_sdnsKeyManagement"},
    {"2.16.840.1.101.2.1.1.10", "INFOSEC_mosaicKeyManagement"},
    {"2.16.840.1.101.2.1.1.11", "INFOSEC_sdnsKMandSig"},
    {"2.16.840.1.101.2.1.1.12", "INFOSEC_mosaicKMandSig"},
    {"2.16.840.1.101.2.1.1.13", "INFOSEC_SuiteASignature"},
    {"2.16.840.1.101.2.1.1.14", "INFOSEC_SuiteAConfidentiality"},
    {"2.16.840.1.101.2.1.1.15", "INFOSEC_SuiteAIntegrity"},
    {"2.16.840.1.101.2.1.1.16", "INFOSEC_SuiteATokenProtection"},
    {"2.16.840.1.101.2.1.1.17", "INFOSEC_SuiteAKeyManagement"},
    {"2.16.840.1.101.2.1.1.18", "INFOSEC_SuiteAKMandSig"},
    {"2.16.840.1.101.2.1.1.19", "INFOSEC_mosaicUpdatedSig"},
    {"2.16.840.1.101.2.1.1.20", "INFOSEC_mosaicKMandUpdSig"},
    {"2.16.840.1.101.2.1.1.21", "INFOSEC_mosaicUpdatedInteg"},
    {"1.2.840.10045.2.1", "IdEcPublicKey"},
    {"1.2.840.10045.4.1", "ECDSA_SHA1"},
    {"1.2.840.10045.4.3.1", "ECDSA_SHA224"},
    {"1.2.840.10045.4.3.2", "ECDSA_SHA256"},
    {"1.2.840.10045.4.3.3", "ECDSA_SHA384"},
    {"1.2.840.10045.4.3.4", "ECDSA_SHA512"},
};

// Read from name to identifier only, so one identifier may have several spellings. The names that
// end in "rsa" lead to a signature algorithm, not to a bare hash: "sha1rsa" gives
// 1.2.840.113549.1.1.5, while "sha1" gives 1.3.14.3.2.26. Case is ignored in the search, so one
// lower-case row serves "SHA256" and "Sha256" alike, but the hyphen needs a row of its own.
constexpr NamedOid kHashNames[] = {
    {oid::kMd2, "md2"},           {oid::kMd5, "md5"},
    {oid::kSha1, "sha1"},         {oid::kSha1, "sha-1"},
    {oid::kSha224, "sha224"},     {oid::kSha224, "sha-224"},
    {oid::kSha256, "sha256"},     {oid::kSha256, "sha-256"},
    {oid::kSha384, "sha384"},     {oid::kSha384, "sha-384"},
    {oid::kSha512, "sha512"},     {oid::kSha512, "sha-512"},
    {oid::kMd2WithRsa, "md2rsa"}, {oid::kMd4WithRsa, "md4rsa"},
    {oid::kMd5WithRsa, "md5rsa"}, {oid::kSha1WithRsa, "sha1rsa"},
};

// Many identifiers lead to one hash here, and bare hash identifiers stand beside the signature
// algorithms, so either kind may be passed in. 1.3.14.3.2.29 is a second identifier for SHA-1 with
// RSA. RSASSA-PSS has no row: its hash stands in the algorithm's parameters and cannot be told
// from the identifier, which therefore comes back unchanged.
constexpr NamedOid kSignatureHashes[] = {
    {oid::kMd2WithRsa, "MD2"},
    {oid::kMd4WithRsa, "MD4"},
    {oid::kMd5WithRsa, "MD5"},
    {oid::kMd5, "MD5"},
    {oid::kSha1, "SHA1"},
    {"1.3.14.3.2.29", "SHA1"},
    {oid::kSha1WithRsa, "SHA1"},
    {oid::kDsaWithSha1, "SHA1"},
    {oid::kEcdsaWithSha1, "SHA1"},
    {oid::kSha224, "SHA224"},
    {oid::kSha224WithRsa, "SHA224"},
    {oid::kEcdsaWithSha224, "SHA224"},
    {oid::kSha256, "SHA256"},
    {oid::kSha256WithRsa, "SHA256"},
    {oid::kEcdsaWithSha256, "SHA256"},
    {oid::kSha384, "SHA384"},
    {oid::kSha384WithRsa, "SHA384"},
    {oid::kEcdsaWithSha384, "SHA384"},
    {oid::kSha512, "SHA512"},
    {oid::kSha512WithRsa, "SHA512"},
    {oid::kEcdsaWithSha512, "SHA512"},
};

// Names families of keys, not single algorithms: plain RSA and RSASSA-PSS keys are both "RSA", and
// the signature keys Ed25519 and Ed448 share "EdDSA" with the key agreement keys X25519 and X448.
// Code that must tell these apart has to compare the identifier itself.
constexpr NamedOid kPublicKeyAlgorithms[] = {
    {oid::kRsaEncryption, "RSA"}, {oid::kRsaPss, "RSA"},  {oid::kDsa, "DSA"},      {oid::kEcPublicKey, "IdEcPublicKey"},
    {oid::kEd25519, "EdDSA"},     {oid::kEd448, "EdDSA"}, {oid::kX25519, "EdDSA"}, {oid::kX448, "EdDSA"},
};

// Searched in both directions, so a name or an identifier that occurred twice would make the way
// back ambiguous. "SN" is the surname; the serial number is written out as "SERIALNUMBER". The
// state is "S", and the spelling "ST" has no row.
constexpr NamedOid kAttributes[] = {
    {oid::kCommonName, "CN"},
    {"2.5.4.4", "SN"},
    {"2.5.4.5", "SERIALNUMBER"},
    {"2.5.4.6", "C"},
    {"2.5.4.7", "L"},
    {"2.5.4.8", "S"},
    {"2.5.4.9", "STREET"},
    {"2.5.4.10", "O"},
    {"2.5.4.11", "OU"},
    {"2.5.4.12", "T"},
    {"2.5.4.17", "PostalCode"},
    {"2.5.4.20", "Phone"},
    {"2.5.4.42", "G"},
    {"2.5.4.43", "I"},
    {"1.2.840.113549.1.9.1", "E"},
    {"0.9.2342.19200300.100.1.1", "UID"},
    {"0.9.2342.19200300.100.1.25", "DC"},
};

// `otherwise` is the answer for an identifier without a row; most callers pass the identifier
// itself.
std::string_view NameOf(std::span<const NamedOid> table, std::string_view oid, std::string_view otherwise) {
  const NamedOid* row = FindRow(table, &NamedOid::oid, oid);
  return row != nullptr ? row->name : otherwise;
}

// The first row that fits wins. Falling back to `name` lets a caller hand in dotted text where a
// name is expected, since "1.2.3" matches no row and passes through.
std::string_view OidOf(std::span<const NamedOid> table, std::string_view name) {
  for (const NamedOid& row : table) {
    if (EqualsIgnoreCase(row.name, name)) return row.oid;
  }
  return name;
}

}  // namespace

// Without a row the result views the caller's own text, so it must not outlive that text.
std::string_view OidToName(std::string_view oid) { return NameOf(kSymbolicNames, oid, oid); }

// "SHA-256" finds the row "sha-256" and gives 2.16.840.1.101.3.4.2.1.
std::string_view HashNameToOid(std::string_view name) { return OidOf(kHashNames, name); }

// ECDSA with SHA-384 gives "SHA384", and so does the identifier of SHA-384 alone.
std::string_view SignatureOidToHashName(std::string_view oid) { return NameOf(kSignatureHashes, oid, oid); }

// The fallback is a fixed word, so here, unlike in the other lookups, the result never views the
// argument.
std::string_view PublicKeyAlgorithmName(std::string_view oid) { return NameOf(kPublicKeyAlgorithms, oid, "Unknown"); }

std::string_view AttributeOidToShortName(std::string_view oid) { return NameOf(kAttributes, oid, oid); }

Status ShortNameToAttributeOid(std::string_view name, ByteBufferBase& oid) {
  // " cn " is trimmed to "cn", matches "CN" and gives 2.5.4.3. Writing into `oid` also provides
  // text that can be changed, which a view does not.
  TRY(oid.AssignString(OidOf(kAttributes, Trimmed(name, " "))));
  // This affects only names without a row, as identifiers hold just digits and dots: "foo" becomes
  // "FOO".
  oid.ToUpper();
  return kOk;
}

}  // namespace tamble
