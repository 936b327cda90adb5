#pragma once

#include "cert/certificate.h"
#include "net/secure_settings.h"

namespace tamble {

/// What a TlsProvider reads of the transport that it runs on, which outlives it. The settings are read when they are
/// needed, not copied, so a provider sees them as they stand.
class TlsTransportView {
 public:
  /// The component whose error a provider's failure becomes.
  virtual Component& TlsErrorHolder() = 0;
  /// The name that the server's certificate must bear.
  virtual std::string_view TlsServerName() const = 0;
  /// The application protocols to offer, as a list setting.
  virtual std::string_view TlsApplicationProtocols() const = 0;
  /// Whether the owner is to see the server's certificate, unchecked, as soon as it arrives.
  virtual bool ShowsCertificateUnchecked() const = 0;
  virtual const SslProviderSettings& TlsProviderSettings() const = 0;
  virtual const SslConnectionSettings& TlsConnectionSettings() const = 0;
  /// What we present to a server that asks, with its private key.
  virtual Certificate& TlsLocalCertificate() = 0;

 protected:
  ~TlsTransportView() = default;
};

}  // namespace tamble
