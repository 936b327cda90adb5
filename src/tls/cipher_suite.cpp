/*
 * Keeps the catalogue of cipher suites and turns settings text into the codes that a handshake
 * offers or admits. Names resolve to a catalogue row and then pass through the lookup by code,
 * which in FIPS mode hides what is not approved. The preference lists hold bare codes, and each
 * code in them must have a row, because the filters dereference the row without a null check. Rows
 * are constants with static storage, so pointers to them stay valid and need no owner. The FIPS
 * flags are read afresh on each call, so the same name may resolve at one time and not at another.
 */
#include "tls/cipher_suite.h"

#include "framework/table_lookup.h"
#include "tls/name_list.h"

namespace tamble {
namespace {

using enum KeyExchange;
using enum BulkCipher;

// TlsHash gets aliases and no `using enum`, because it has a kNone of its own that would clash
// with the one of KeyExchange.
constexpr TlsHash kMd5 = TlsHash::kMd5;
constexpr TlsHash kSha1 = TlsHash::kSha1;
constexpr TlsHash kSha256 = TlsHash::kSha256;
constexpr TlsHash kSha384 = TlsHash::kSha384;

// The mix of "ANON" and "anon" is deliberate: these names show in traces and settings.
constexpr CipherSuite kCatalogue[] = {
    {0x1302, "TLS_AES_256_GCM_SHA384", kNone, kAesGcm, 32, kSha384, kTls13},
    {0x1303, "TLS_CHACHA20_POLY1305_SHA256", kNone, kChaCha20, 32, kSha256, kTls13},
    {0x1301, "TLS_AES_128_GCM_SHA256", kNone, kAesGcm, 16, kSha256, kTls13},
    {0xC02C, "TLS_ECDHE_ECDSA_WITH_AES_256_GCM_SHA384", kEcdheEcdsa, kAesGcm, 32, kSha384, kTls12},
    {0xC02B, "TLS_ECDHE_ECDSA_WITH_AES_128_GCM_SHA256", kEcdheEcdsa, kAesGcm, 16, kSha256, kTls12},
    {0xC02F, "TLS_ECDHE_RSA_WITH_AES_128_GCM_SHA256", kEcdheRsa, kAesGcm, 16, kSha256, kTls12},
    {0xC030, "TLS_ECDHE_RSA_WITH_AES_256_GCM_SHA384", kEcdheRsa, kAesGcm, 32, kSha384, kTls12},
    {0xC02E, "TLS_ECDH_ECDSA_WITH_AES_256_GCM_SHA384", kEcdhEcdsa, kAesGcm, 32, kSha384, kTls12},
    {0x009D, "TLS_RSA_WITH_AES_256_GCM_SHA384", kRsa, kAesGcm, 32, kSha384, kTls12},
    {0x009C, "TLS_RSA_WITH_AES_128_GCM_SHA256", kRsa, kAesGcm, 16, kSha256, kTls12},
    {0xC02D, "TLS_ECDH_ECDSA_WITH_AES_128_GCM_SHA256", kEcdhEcdsa, kAesGcm, 16, kSha256, kTls12},
    {0x00A3, "TLS_DHE_DSS_WITH_AES_256_GCM_SHA384", kDheDss, kAesGcm, 32, kSha384, kTls12},
    {0x009F, "TLS_DHE_RSA_WITH_AES_256_GCM_SHA384", kDheRsa, kAesGcm, 32, kSha384, kTls12},
    {0xC032, "TLS_ECDH_RSA_WITH_AES_256_GCM_SHA384", kEcdhRsa, kAesGcm, 32, kSha384, kTls12},
    {0xC031, "TLS_ECDH_RSA_WITH_AES_128_GCM_SHA256", kEcdhRsa, kAesGcm, 16, kSha256, kTls12},
    {0x009E, "TLS_DHE_RSA_WITH_AES_128_GCM_SHA256", kDheRsa, kAesGcm, 16, kSha256, kTls12},
    {0x00A2, "TLS_DHE_DSS_WITH_AES_128_GCM_SHA256", kDheDss, kAesGcm, 16, kSha256, kTls12},
    {0x00A0, "TLS_DH_RSA_WITH_AES_128_GCM_SHA256", kDhRsa, kAesGcm, 16, kSha256, kTls12},
    {0x00A1, "TLS_DH_RSA_WITH_AES_256_GCM_SHA384", kDhRsa, kAesGcm, 32, kSha384, kTls12},
    {0x00A4, "TLS_DH_DSS_WITH_AES_128_GCM_SHA256", kDhDss, kAesGcm, 16, kSha256, kTls12},
    {0x00A5, "TLS_DH_DSS_WITH_AES_256_GCM_SHA384", kDhDss, kAesGcm, 32, kSha384, kTls12},
    {0xC024, "TLS_ECDHE_ECDSA_WITH_AES_256_CBC_SHA384", kEcdheEcdsa, kAesCbc, 32, kSha384, kTls12},
    {0xC023, "TLS_ECDHE_ECDSA_WITH_AES_128_CBC_SHA256", kEcdheEcdsa, kAesCbc, 16, kSha256, kTls12},
    {0xC026, "TLS_ECDH_ECDSA_WITH_AES_256_CBC_SHA384", kEcdhEcdsa, kAesCbc, 32, kSha384, kTls12},
    {0x006A, "TLS_DHE_DSS_WITH_AES_256_CBC_SHA256", kDheDss, kAesCbc, 32, kSha256, kTls12},
    {0x003D, "TLS_RSA_WITH_AES_256_CBC_SHA256", kRsa, kAesCbc, 32, kSha256, kTls12},
    {0xC028, "TLS_ECDHE_RSA_WITH_AES_256_CBC_SHA384", kEcdheRsa, kAesCbc, 32, kSha384, kTls12},
    {0xC02A, "TLS_ECDH_RSA_WITH_AES_256_CBC_SHA384", kEcdhRsa, kAesCbc, 32, kSha384, kTls12},
    {0x006B, "TLS_DHE_RSA_WITH_AES_256_CBC_SHA256", kDheRsa, kAesCbc, 32, kSha256, kTls12},
    {0x0067, "TLS_DHE_RSA_WITH_AES_128_CBC_SHA256", kDheRsa, kAesCbc, 16, kSha256, kTls12},
    {0xC027, "TLS_ECDHE_RSA_WITH_AES_128_CBC_SHA256", kEcdheRsa, kAesCbc, 16, kSha256, kTls12},
    {0x003C, "TLS_RSA_WITH_AES_128_CBC_SHA256", kRsa, kAesCbc, 16, kSha256, kTls12},
    {0xC025, "TLS_ECDH_ECDSA_WITH_AES_128_CBC_SHA256", kEcdhEcdsa, kAesCbc, 16, kSha256, kTls12},
    {0xC029, "TLS_ECDH_RSA_WITH_AES_128_CBC_SHA256", kEcdhRsa, kAesCbc, 16, kSha256, kTls12},
    {0x0040, "TLS_DHE_DSS_WITH_AES_128_CBC_SHA256", kDheDss, kAesCbc, 16, kSha256, kTls12},
    {0x0035, "TLS_RSA_WITH_AES_256_CBC_SHA", kRsa, kAesCbc, 32, kSha1, kTls10},
    {0xC00A, "TLS_ECDHE_ECDSA_WITH_AES_256_CBC_SHA", kEcdheEcdsa, kAesCbc, 32, kSha1, kTls10},
    {0xC014, "TLS_ECDHE_RSA_WITH_AES_256_CBC_SHA", kEcdheRsa, kAesCbc, 32, kSha1, kTls10},
    {0xC005, "TLS_ECDH_ECDSA_WITH_AES_256_CBC_SHA", kEcdhEcdsa, kAesCbc, 32, kSha1, kTls10},
    {0x0039, "TLS_DHE_RSA_WITH_AES_256_CBC_SHA", kDheRsa, kAesCbc, 32, kSha1, kTls10},
    {0xC00F, "TLS_ECDH_RSA_WITH_AES_256_CBC_SHA", kEcdhRsa, kAesCbc, 32, kSha1, kTls10},
    {0x0038, "TLS_DHE_DSS_WITH_AES_256_CBC_SHA", kDheDss, kAesCbc, 32, kSha1, kTls10},
    {0x002F, "TLS_RSA_WITH_AES_128_CBC_SHA", kRsa, kAesCbc, 16, kSha1, kTls10},
    {0xC013, "TLS_ECDHE_RSA_WITH_AES_128_CBC_SHA", kEcdheRsa, kAesCbc, 16, kSha1, kTls10},
    {0xC009, "TLS_ECDHE_ECDSA_WITH_AES_128_CBC_SHA", kEcdheEcdsa, kAesCbc, 16, kSha1, kTls10},
    {0xC004, "TLS_ECDH_ECDSA_WITH_AES_128_CBC_SHA", kEcdhEcdsa, kAesCbc, 16, kSha1, kTls10},
    {0xC00E, "TLS_ECDH_RSA_WITH_AES_128_CBC_SHA", kEcdhRsa, kAesCbc, 16, kSha1, kTls10},
    {0x0033, "TLS_DHE_RSA_WITH_AES_128_CBC_SHA", kDheRsa, kAesCbc, 16, kSha1, kTls10},
    {0x0032, "TLS_DHE_DSS_WITH_AES_128_CBC_SHA", kDheDss, kAesCbc, 16, kSha1, kTls10},
    {0xC008, "TLS_ECDHE_ECDSA_WITH_3DES_EDE_CBC_SHA", kEcdheEcdsa, k3Des, 24, kSha1, kTls10},
    {0xC012, "TLS_ECDHE_RSA_WITH_3DES_EDE_CBC_SHA", kEcdheRsa, k3Des, 24, kSha1, kTls10},
    {0xC003, "TLS_ECDH_ECDSA_WITH_3DES_EDE_CBC_SHA", kEcdhEcdsa, k3Des, 24, kSha1, kTls10},
    {0xC00D, "TLS_ECDH_RSA_WITH_3DES_EDE_CBC_SHA", kEcdhRsa, k3Des, 24, kSha1, kTls10},
    {0x0016, "TLS_DHE_RSA_WITH_3DES_EDE_CBC_SHA", kDheRsa, k3Des, 24, kSha1, kTls10},
    {0x0013, "TLS_DHE_DSS_WITH_3DES_EDE_CBC_SHA", kDheDss, k3Des, 24, kSha1, kTls10},
    {0x000A, "TLS_RSA_WITH_3DES_EDE_CBC_SHA", kRsa, k3Des, 24, kSha1, kTls10},
    {0x0009, "TLS_RSA_WITH_DES_CBC_SHA", kRsa, kDes, 8, kSha1, kTls10},
    {0x0015, "TLS_DHE_RSA_WITH_DES_CBC_SHA", kDheRsa, kDes, 8, kSha1, kTls10},
    {0x0012, "TLS_DHE_DSS_WITH_DES_CBC_SHA", kDheDss, kDes, 8, kSha1, kTls10},
    {0x0004, "TLS_RSA_WITH_RC4_128_MD5", kRsa, kRc4, 16, kMd5, kTls10},
    {0x0005, "TLS_RSA_WITH_RC4_128_SHA", kRsa, kRc4, 16, kSha1, kTls10},
    {0x0011, "TLS_DHE_DSS_EXPORT_WITH_DES40_CBC_SHA", kDheDssExport, kDes, 5, kSha1, kTls10},
    {0x0014, "TLS_DHE_RSA_EXPORT_WITH_DES40_CBC_SHA", kDheRsaExport, kDes, 5, kSha1, kTls10},
    {0x0008, "TLS_RSA_EXPORT_WITH_DES40_CBC_SHA", kRsaExport, kDes, 5, kSha1, kTls10},
    {0x00A7, "TLS_DH_anon_WITH_AES_256_GCM_SHA384", kDhAnon, kAesGcm, 32, kSha384, kTls12},
    {0x00A6, "TLS_DH_anon_WITH_AES_128_GCM_SHA256", kDhAnon, kAesGcm, 16, kSha256, kTls12},
    {0x006D, "TLS_DH_ANON_WITH_AES_256_CBC_SHA256", kDhAnon, kAesCbc, 32, kSha256, kTls12},
    {0xC019, "TLS_ECDH_ANON_WITH_AES_256_CBC_SHA", kEcdhAnon, kAesCbc, 32, kSha1, kTls10},
    {0x003A, "TLS_DH_ANON_WITH_AES_256_CBC_SHA", kDhAnon, kAesCbc, 32, kSha1, kTls10},
    {0x006C, "TLS_DH_ANON_WITH_AES_128_CBC_SHA256", kDhAnon, kAesCbc, 16, kSha256, kTls12},
    {0xC018, "TLS_ECDH_ANON_WITH_AES_128_CBC_SHA", kEcdhAnon, kAesCbc, 16, kSha1, kTls10},
    {0x0034, "TLS_DH_ANON_WITH_AES_128_CBC_SHA", kDhAnon, kAesCbc, 16, kSha1, kTls10},
    {0xC017, "TLS_ECDH_ANON_WITH_3DES_EDE_CBC_SHA", kEcdhAnon, k3Des, 24, kSha1, kTls10},
    {0x001B, "TLS_DH_ANON_WITH_3DES_EDE_CBC_SHA", kDhAnon, k3Des, 24, kSha1, kTls10},
    {0x001A, "TLS_DH_ANON_WITH_DES_CBC_SHA", kDhAnon, kDes, 8, kSha1, kTls10},
    {0x0019, "TLS_DH_anon_EXPORT_WITH_DES40_CBC_SHA", kDhAnonExport, kDes, 5, kSha1, kTls10},
    {0x0018, "TLS_DH_anon_WITH_RC4_128_MD5", kDhAnon, kRc4, 16, kMd5, kTls10},
};

// In the order of preference.
constexpr uint16_t DefaultCipherSuites[] = {
    0x1302, 0x1303, 0x1301, 0xC02C, 0xC02B, 0xC02F, 0xC030, 0xC02E, 0x009D, 0x009C, 0xC02D, 0x009F,
    0xC032, 0xC031, 0x009E, 0xC024, 0xC023, 0xC026, 0x003D, 0xC028, 0xC02A, 0x006B, 0x0067, 0xC027,
    0x003C, 0xC025, 0xC029, 0x0035, 0xC00A, 0xC014, 0xC005, 0x0039, 0xC00F, 0x002F, 0xC013, 0xC009,
    0xC004, 0xC00E, 0x0033, 0xC008, 0xC012, 0xC003, 0xC00D, 0x0016, 0x000A,
};
// Order matters here too, as FilterClientHelloSuites keeps it: the TLS 1.3 suites come last in
// FIPS mode, unlike in the default list. ChaCha20 (0x1303) is absent, so FIPS mode does not find
// it even by name.
constexpr uint16_t FipsCipherSuites[] = {
    0xC02C, 0xC02B, 0xC02F, 0x009D, 0x009C, 0xC024, 0xC023, 0x003D, 0xC027,
    0x003C, 0x0035, 0xC00A, 0xC014, 0xC013, 0xC009, 0x1302, 0x1301,
};
// The list above with 0xC008, 0xC012 and 0x000A put in before the TLS 1.3 suites. A change to one
// list usually belongs in both.
constexpr uint16_t FipsCipherSuitesWith3Des[] = {
    0xC02C, 0xC02B, 0xC02F, 0x009D, 0x009C, 0xC024, 0xC023, 0x003D, 0xC027, 0x003C,
    0x0035, 0xC00A, 0xC014, 0xC013, 0xC009, 0xC008, 0xC012, 0x000A, 0x1302, 0x1301,
};

// Bounds what a settings text can add to a hello: names after the 256th code are dropped without
// an error.
constexpr size_t kMaxHelloSuites = 256;

// Folds the list into a chain of comparisons: IsOneOf<kDhDss, kDhRsa>(type) is type == kDhDss ||
// type == kDhRsa.
template <KeyExchange... kTypes>
constexpr bool IsOneOf(KeyExchange type) {
  return ((type == kTypes) || ...);
}

bool Holds(std::span<const uint16_t> codes, uint16_t code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// A '*' anywhere counts, so in "TLS_RSA_WITH_RC4_128_SHA;*" the name has no effect and the whole
// text means the default list.
bool EnablesAll(std::string_view enabledText) { return enabledText.empty() || Contains(enabledText, '*'); }

std::span<const uint16_t> ApprovedCipherSuites() {
  if (ProcessSettings::Allow3DESInFIPS) return FipsCipherSuitesWith3Des;
  return FipsCipherSuites;
}

// Looks past the FIPS filter, for codes that have been filtered already or that are merely being
// classified.
const CipherSuite* FindInCatalogue(uint16_t code) { return FindRow(kCatalogue, &CipherSuite::code, code); }

/// The codes that a setting names, or `all` when it has a wildcard.
Status NamedCipherSuites(std::string_view text, std::span<const uint16_t> all, CodeList& codes) {
  if (EnablesAll(text)) return codes.AppendAll(all);
  for (const std::string_view name : NameList(text, ';')) {
    const CipherSuite* suite = FindCipherSuiteByName(name);
    // Null covers a misspelt name as well as one that FIPS mode hides; both are skipped, and the
    // rest of the list still counts.
    if (suite != nullptr && codes.Count() < kMaxHelloSuites) TRY(codes.Append(suite->code));
  }
  return kOk;
}

}  // namespace

// The equality keeps TLS 1.3 apart, as a TLS 1.2 suite would otherwise pass the minimum for it.
// The maximum lifts SSL 3.0 to TLS 1.0 before the comparison. So 0x002F fits SSL 3.0 to TLS 1.2,
// 0x009C fits TLS 1.2 alone, and 0x1301 fits TLS 1.3 alone.
bool CipherSuite::FitsVersion(uint16_t version) const {
  return IsTls13() == (version == kTls13) && minVersion <= std::max(version, kTls10);
}

bool CipherSuite::IsAnonymous() const { return IsOneOf<kDhAnon, kDhAnonExport, kEcdhAnon>(keyExchange); }

bool CipherSuite::IsExport() const {
  return IsOneOf<kRsaExport, kDheDssExport, kDheRsaExport, kDhAnonExport>(keyExchange);
}

bool CipherSuite::IsRsaAuthenticated() const {
  return IsOneOf<kRsa, kRsaExport, kDhRsa, kDheRsa, kDheRsaExport, kEcdheRsa>(keyExchange);
}

bool CipherSuite::IsDssAuthenticated() const { return IsOneOf<kDhDss, kDheDss, kDheDssExport>(keyExchange); }
// Counts the export suites in, so a caller that treats those differently has to test for them
// first, as OnServerCertificate does.
bool CipherSuite::IsRsaKeyTransport() const { return IsOneOf<kRsa, kRsaExport>(keyExchange); }
bool CipherSuite::IsStaticDh() const { return IsOneOf<kDhDss, kDhRsa>(keyExchange); }
bool CipherSuite::IsStaticEcdh() const { return IsOneOf<kEcdhEcdsa, kEcdhRsa>(keyExchange); }
// The anonymous exchange belongs here because its share is fresh as well; only the signature is
// lacking.
bool CipherSuite::IsEcdhe() const { return IsOneOf<kEcdheEcdsa, kEcdheRsa, kEcdhAnon>(keyExchange); }

std::string_view CipherSuite::KeyExchangeName() const {
  // There is no default case, so that a compiler can warn when a new key exchange has no name.
  switch (keyExchange) {
    case kNone: return "";
    case kRsa:
    case kRsaExport: return "RSA";
    case kDhDss:
    case kDhRsa: return "DH";
    case kDheDss:
    case kDheDssExport:
    case kDheRsa:
    case kDheRsaExport: return "DH Ephemeral";
    case kDhAnon:
    case kDhAnonExport: return "DH Anonymous";
    case kEcdheEcdsa: return "ECDH Ephemeral ECDSA";
    case kEcdheRsa: return "ECDH Ephemeral RSA";
    case kEcdhEcdsa:
    case kEcdhRsa: return "ECDH";
    case kEcdhAnon: return "ECDH Anonymous";
  }
  return "";
}

// The cipher's enum value is the index, so the names must stay in the order of BulkCipher, and a
// new cipher needs its entry at the same place.
std::string_view CipherSuite::CipherName() const {
  constexpr const char* kNames[] = {"AES-GCM", "CHACHA20-POLY1305", "AES", "3DES", "DES", "RC4"};
  return kNames[static_cast<size_t>(cipher)];
}

size_t CipherSuite::BlockLength() const {
  if (cipher == kAesCbc) return 16;
  return cipher == k3Des || cipher == kDes ? 8 : 0;
}

// An export DES suite has 5 secret bytes and a cipher key of 8. For the other suites the two
// lengths are equal, 24 for 3DES for example.
size_t CipherSuite::KeyMaterialLength() const {
  if (!IsExport()) return keyLength;
  return cipher == kDes ? 8 : 16;
}

// Below TLS 1.2 the suite has no influence. From there on SHA-256 is the floor: 0x002F, whose MAC
// uses SHA-1, still gets SHA-256, and only a SHA-384 suite gets SHA-384.
TlsHash CipherSuite::PrfHashForVersion(uint16_t version) const {
  if (version < kTls12) return TlsHash::kMd5Sha1;
  return macHash == kSha384 ? kSha384 : kSha256;
}

// Compares whole names, so an entry ending in "_SHA256" does not admit the suite whose name ends
// in "_SHA". A '*' means nothing here; IsCipherSuiteEnabled deals with it beforehand.
bool CipherSuite::IsNamedIn(std::string_view names) const {
  for (const std::string_view listed : NameList(names, ';')) {
    if (EqualsIgnoreCase(listed, name)) return true;
  }
  return false;
}

// The code is not padded: 0x1301 shows as "(0x1301)", but 0x002F as "(0x2F)".
Status CipherSuite::AppendText(ByteBuffer& out) const { return out.AppendFormat("%s (0x%X)", name, code); }

// The full catalogue, with export and anonymous suites, whatever the FIPS mode.
std::span<const CipherSuite> AllCipherSuites() { return kCatalogue; }

std::span<const uint16_t> OfferedCipherSuites() {
  return ProcessSettings::UseFIPSCompliantAPI ? ApprovedCipherSuites() : DefaultCipherSuites;
}

// In FIPS mode a suite outside the approved list is as unknown as one without a row, so a server
// that selects it is refused too.
const CipherSuite* FindCipherSuiteByCode(uint16_t code) {
  if (ProcessSettings::UseFIPSCompliantAPI && !Holds(ApprovedCipherSuites(), code)) return nullptr;
  return FindInCatalogue(code);
}

// The second lookup looks redundant, but it is what applies the FIPS filter to names.
const CipherSuite* FindCipherSuiteByName(std::string_view name) {
  const CipherSuite* suite =
      FindRowIf(kCatalogue, [&](const CipherSuite& row) { return EqualsIgnoreCase(row.name, name); });
  return suite != nullptr ? FindCipherSuiteByCode(suite->code) : nullptr;
}

// Wider than a code, so that -1 cannot collide with one: 0xC02C comes back as 49196.
int32_t CipherSuiteIdFromName(std::string_view name) {
  const CipherSuite* suite = FindCipherSuiteByName(name);
  return suite != nullptr ? suite->code : -1;
}

// A wildcard admits what we offer by default and not the whole catalogue. RC4 (0x0005) is
// therefore off under "*" and on only when the text names it.
bool IsCipherSuiteEnabled(const CipherSuite& suite, std::string_view enabledText) {
  return EnablesAll(enabledText) ? Holds(OfferedCipherSuites(), suite.code) : suite.IsNamedIn(enabledText);
}

// TLS 1.3 suites do not count, as their key exchange is kNone: a list of 0x1301 alone gives false.
// Codes without a row are ignored.
bool HasEccCipherSuite(const CodeList& codes) {
  return std::any_of(codes.begin(), codes.end(), [](uint16_t code) {
    const CipherSuite* suite = FindInCatalogue(code);
    return suite != nullptr && suite->IsEcc();
  });
}

Status FilterClientHelloSuites(std::string_view enabledText, uint16_t maxVersion, bool allowExport,
                               uint32_t protocolMask, CodeList& codes) {
  CodeList enabled;
  TRY(NamedCipherSuites(enabledText, OfferedCipherSuites(), enabled));
  // Cleared only now, so that `codes` keeps its old content if the names could not be resolved.
  codes.Clear();
  for (const uint16_t code : enabled) {
    // Cannot be null: a code here comes either from a row found by name or from a list whose codes
    // are all in the catalogue.
    const CipherSuite& suite = *FindInCatalogue(code);
    if (suite.minVersion > maxVersion || (suite.IsExport() && !allowExport)) continue;
    // Older suites are left out when TLS 1.3 is the sole version enabled; with TLS 1.2 enabled as
    // well, both kinds go into the hello. If nothing remains, the result is still kOk with an
    // empty list.
    if (protocolMask == kTls13Bits && !suite.IsTls13()) continue;
    TRY(codes.Append(code));
  }
  return kOk;
}

Status ExpandCipherSuiteList(std::string_view text, ByteBuffer& out) {
  CodeList codes;
  TRY(NamedCipherSuites(text, ApprovedCipherSuites(), codes));
  // `text` is not read after this point, so it may be a view of `out` itself.
  out.Clear();
  for (const uint16_t code : codes) {
    // Outside FIPS mode a lookup by name also finds suites that are not approved, hence this
    // second test. "tls_aes_128_gcm_sha256;TLS_RSA_WITH_RC4_128_SHA" gives
    // "TLS_AES_128_GCM_SHA256", in the catalogue's spelling.
    if (Holds(ApprovedCipherSuites(), code))
      TRY(out.AppendAll({out.IsEmpty() ? "" : ";", FindInCatalogue(code)->name}));
  }
  return kOk;
}

}  // namespace tamble
