#pragma once

// What the socket components store on behalf of TLS and authentication. Members are named after their keywords.

#include "auth/ntlm_settings.h"
#include "tls/tls_settings.h"

namespace tamble {

/// The options of NTLM and Negotiate, for the server and for a proxy alike.
struct SocketAuthSettings : NtlmSettings {
  ByteBuffer20 KerberosSPN;
};

/// The choice of a TLS provider, and what either provider is asked for.
struct SslProviderSettings {
  /// The bits of internalTlsReasons.
  enum Reason : uint8_t { kAskedFor = 1, kTls13 = 2, kHttp2OnOldWindows = 4 };

  Status Reset();
  void SetSSLEnabledProtocols(uint32_t mask);
  void SetReason(Reason reason, bool holds);
  bool UseInternalSecurityAPI() const { return internalTlsReasons != 0; }
  /// Overrules every other reason.
  void SetUseInternalSecurityAPI(bool use) { internalTlsReasons = use ? kAskedFor : 0; }

  /// Any one of them selects our own engine in place of the system's.
  uint32_t internalTlsReasons = 0;
  ByteBuffer SSLProvider;
  /// In the bit layout of Schannel: TLS 1.0, 1.1 and 1.2.
  uint32_t SSLEnabledProtocols = 0xFC0;
  ByteBuffer SSLEnabledCipherSuites;
  int32_t SSLCipherStrength = 40;
  int32_t SSLSecurityFlags = 0;
  bool SSLEnableRenegotiation = true;
  bool SSLIncludeCertChain = false;
  bool UseDefaultCredentials = false;
  bool ReuseSSLSession = false;
};

/// The rest of a TCP transport's TLS settings, and what its last handshake agreed on. Where TlsSettings has a member
/// for something that SslProviderSettings holds, the latter counts.
struct SslConnectionSettings : TlsSettings {
  Status Reset();

  bool IgnoreUnsupportedTLSVersions = false;
  bool GracefullyShutDownSSL = false;

  ByteBuffer20 SSLNegotiatedVersion;
  ByteBuffer20 SSLNegotiatedCipher;
  ByteBuffer50 SSLNegotiatedCipherSuite;
  ByteBuffer20 SSLNegotiatedKeyExchange;
  int32_t SSLNegotiatedKeySize = 0;
  int32_t SSLNegotiatedKeyExchangeSize = 0;
};

}  // namespace tamble
