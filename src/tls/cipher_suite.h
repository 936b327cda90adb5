#pragma once

// The cipher suites that the engine speaks, and which of them it offers.

#include "framework/byte_buffer.h"
#include "tls/code_list.h"
#include "tls/protocol_version.h"
#include "tls/tls_hash.h"

namespace tamble {

enum class KeyExchange : uint8_t {
  /// TLS 1.3 negotiates it apart from the suite.
  kNone,
  kRsa,
  kRsaExport,
  kDhDss,
  kDhRsa,
  kDheDss,
  kDheDssExport,
  kDheRsa,
  kDheRsaExport,
  kDhAnon,
  kDhAnonExport,
  kEcdheEcdsa,
  kEcdheRsa,
  kEcdhEcdsa,
  kEcdhRsa,
  kEcdhAnon,
};

enum class BulkCipher : uint8_t { kAesGcm, kChaCha20, kAesCbc, k3Des, kDes, kRc4 };

/// One row of the catalogue.
struct CipherSuite {
  bool IsTls13() const { return minVersion == kTls13; }
  /// SSL 3.0 may use the suites of TLS 1.0; TLS 1.3 shares none.
  bool FitsVersion(uint16_t version) const;

  bool IsAnonymous() const;
  bool IsExport() const;
  bool IsRsaAuthenticated() const;
  bool IsDssAuthenticated() const;
  /// The client encrypts the pre-master secret.
  bool IsRsaKeyTransport() const;
  bool IsStaticDh() const;
  /// The server's share is the key of its certificate.
  bool IsStaticEcdh() const;
  /// The server's share is a fresh elliptic-curve key, signed or anonymous.
  bool IsEcdhe() const;
  bool IsEcc() const { return IsEcdhe() || IsStaticEcdh(); }
  std::string_view KeyExchangeName() const;

  bool IsAead() const { return cipher == BulkCipher::kAesGcm || cipher == BulkCipher::kChaCha20; }
  /// The name by which the cipher factory knows it.
  std::string_view CipherName() const;
  /// 0 unless it is a CBC suite.
  size_t BlockLength() const;
  /// The length of the cipher's key, to which an export suite stretches its `keyLength` secret bytes.
  size_t KeyMaterialLength() const;

  std::string_view MacHashName() const { return HashName(macHash); }
  TlsHash PrfHashForVersion(uint16_t version) const;

  /// Whether a ';'-separated list names this suite, in any case.
  bool IsNamedIn(std::string_view names) const;
  /// Appends "name (0xCODE)".
  Status AppendText(ByteBuffer& out) const;

  uint16_t code;
  const char* name;
  KeyExchange keyExchange;
  BulkCipher cipher;
  uint8_t keyLength;
  TlsHash macHash;
  uint16_t minVersion;
};

/// The client's other way to say that it renegotiates securely (RFC 5746, 3.3).
inline constexpr uint16_t kEmptyRenegotiationInfoScsv = 0x00FF;

std::span<const CipherSuite> AllCipherSuites();
/// What "*" in SSLEnabledCipherSuites stands for. FIPS mode has shorter lists.
std::span<const uint16_t> OfferedCipherSuites();

// Lookups in the catalogue, or in FIPS mode among the approved suites. Names match in any case; null means unknown.

const CipherSuite* FindCipherSuiteByCode(uint16_t code);
const CipherSuite* FindCipherSuiteByName(std::string_view name);
/// -1 for an unknown name.
int32_t CipherSuiteIdFromName(std::string_view name);

/// Whether a value of SSLEnabledCipherSuites admits the suite.
bool IsCipherSuiteEnabled(const CipherSuite& suite, std::string_view enabledText);
bool HasEccCipherSuite(const CodeList& codes);

/// The suites of a ClientHello, in the order of `enabledText`. Unknown names are passed over.
Status FilterClientHelloSuites(std::string_view enabledText, uint16_t maxVersion, bool allowExport,
                               uint32_t protocolMask, CodeList& codes);

/// The approved suites that `text` admits, joined by ';': what a query of SSLEnabledCipherSuites gives in FIPS mode.
Status ExpandCipherSuiteList(std::string_view text, ByteBuffer& out);

}  // namespace tamble
