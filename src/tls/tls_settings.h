#pragma once

// What an owner tells the engine before a connection starts, and the checks of the settings behind it.

#include "cert/verify/revocation.h"
#include "framework/component.h"
#include "tls/protocol_version.h"
#include "tls/tls_status.h"

namespace tamble {

inline constexpr std::string_view kDefaultTls12SupportedGroups = "ecdhe_secp256r1,ecdhe_secp384r1,ecdhe_secp521r1";
inline constexpr std::string_view kDefaultTls13SupportedGroups =
    "ecdhe_x25519,ecdhe_x448,ecdhe_secp256r1,ecdhe_secp384r1,ecdhe_secp521r1,"
    "ffdhe_2048,ffdhe_3072,ffdhe_4096,ffdhe_6144,ffdhe_8192";
inline constexpr std::string_view kDefaultTls13KeyShareGroups =
    "ecdhe_x25519,ecdhe_secp256r1,ecdhe_secp384r1,ffdhe_2048,ffdhe_3072";
inline constexpr std::string_view kDefaultTls13SignatureAlgorithms =
    "rsa_pss_sha256,rsa_pss_sha384,rsa_pss_sha512,rsa_pkcs1_sha256,rsa_pkcs1_sha384,rsa_pkcs1_sha512,"
    "ecdsa_secp256r1_sha256,ecdsa_secp384r1_sha384,ecdsa_secp521r1_sha512,ed25519,ed448";
inline constexpr std::string_view kDefaultTls12SignatureAlgorithms =
    "sha512-ecdsa,sha512-rsa,sha512-dsa,sha384-ecdsa,sha384-rsa,sha384-dsa,sha256-ecdsa,sha256-rsa,sha256-dsa,"
    "sha224-ecdsa,sha224-rsa,sha224-dsa,sha1-ecdsa,sha1-rsa,sha1-dsa";
inline constexpr std::string_view kDefaultExcludedCaCerts =
    "6d99fb265eb1c5b3744765fcbc648f3cd8e1bffafdc4c2f99b9d47cf7ff1c24f";

/// The settings that are plain values.
struct TlsOptions {
  /// `checkCrl` in the two lowest bits and `checkOcsp` in the next two. Any value but 1 and 2 counts as off.
  constexpr uint32_t RevocationFlags() const {
    const auto bits = [](int32_t setting) -> uint32_t { return setting == 1 || setting == 2 ? setting : 0; };
    return bits(checkCrl) | bits(checkOcsp) << 2;
  }

  uint32_t protocolMask = 0xFFFF;  ///< SSLEnabledProtocols
  uint32_t securityFlags = 0;      ///< SSLSecurityFlags
  int32_t checkCrl = 0;            ///< CheckCRL: 1 on, 2 strict
  int32_t checkOcsp = 0;           ///< CheckOCSP: 1 on, 2 strict
  int32_t maxEarlyDataSize = 0;    ///< MaxEarlyDataSize
  /// The size of the group that a server offers with a DHE suite.
  int32_t serverDhBits = 2048;

  bool reuseSession = true;             ///< ReuseSSLSession
  bool allowRenegotiation = true;       ///< SSLEnableRenegotiation
  bool useExtendedMasterSecret = true;  ///< SSLUseExtendedMasterSecret
  bool logSslPackets = false;           ///< LogSSLPackets
  bool requireClientCertificate = false;
  /// Admits the export suites, and Diffie-Hellman groups under 1024 bits.
  bool allowWeakDh = false;
  bool alertsOff = false;

  /// Without it, a revocation check that is switched on refuses every certificate.
  RevocationFetch revocationFetch = nullptr;
};

/// All the settings of an engine. The texts are empty until Reset() has run.
struct TlsSettings : TlsOptions {
  /// Gives every setting its default.
  Status Reset();
  Status CopyFrom(const TlsSettings& other);
  /// Stores the text in upper case, or "*" for an empty one.
  Status SetEnabledCipherSuites(std::string_view text);

  ByteBuffer enabledCipherSuites;       ///< SSLEnabledCipherSuites
  ByteBuffer tls12SupportedGroups;      ///< TLS12SupportedGroups
  ByteBuffer tls12SignatureAlgorithms;  ///< TLS12SignatureAlgorithms
  ByteBuffer tls13SupportedGroups;      ///< TLS13SupportedGroups
  ByteBuffer tls13KeyShareGroups;       ///< TLS13KeyShareGroups
  ByteBuffer tls13SignatureAlgorithms;  ///< TLS13SignatureAlgorithms
  ByteBuffer caCerts;                   ///< CACerts
  ByteBuffer caCertFilePaths;           ///< CACertFilePaths
  ByteBuffer serverCaCerts;             ///< SSLServerCACerts
  ByteBuffer excludedCaCerts;           ///< SSLExcludedCACerts
  ByteBuffer keyLogFile;                ///< SSLKeyLogFile
  /// The host as the user named it: for server_name, the certificate check and the remembered session.
  ByteBuffer serverName;
  /// The application protocols to offer, separated by ','.
  ByteBuffer alpnText;
  /// A server certificate, in PEM or DER, that is accepted without any check.
  ByteBuffer acceptedServerCertificate;
};

// Setters of the list settings. A blank text empties `setting`; a refused one leaves it as it was.

/// kFailed for a piece that is no part of a permitted name: the check is deliberately a text search.
Status ValidateGroupList(std::string_view text, bool tls13, ByteBuffer& setting);
Status ValidateSignatureSchemeList(std::string_view text, ByteBuffer& setting);
/// `errorText` is empty after success.
Status ValidateTls12SignatureAlgorithms(std::string_view text, ByteBuffer& setting, ByteBuffer& errorText);

// Checks for the start of a connection.

bool IsKnownCipherSuiteName(std::string_view name);
/// Refuses the first name that `isKnown` does not know: IsKnownCipherSuiteName, or the platform's counterpart.
Status ValidateEnabledCipherSuites(bool (&isKnown)(std::string_view), std::string_view text, ByteBuffer& errorText);

/// The choice of provider is always automatic, so the reason "internal provider chosen" never holds.
constexpr void CheckSslProvider(uint32_t& internalFlags) {
  constexpr uint32_t kInternalProviderChosen = 0x8;
  internalFlags &= ~kInternalProviderChosen;
}

/// Refuses SSL 2.0 and 3.0, as the error of `component`, when the connection would run on our own engine.
Status CheckSslProtocolsForInternalEngine(uint32_t internalFlags, bool sslEnabled, uint32_t protocolMask,
                                          Component& component);

/// Whether a host goes into the server_name extension, which is for names and not for addresses.
bool IsHostNameForSni(std::string_view host);

}  // namespace tamble
