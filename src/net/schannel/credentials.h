#pragma once

#include "net/schannel/schannel_api.h"
#include "net/secure_settings.h"

namespace tamble {

/// A client's Schannel credentials. Windows resumes a session only under the credentials that began it, so they are
/// kept between connections, together with the settings that they were acquired for.
class SchannelCredentials {
 public:
  SchannelCredentials() = default;
  SchannelCredentials(const SchannelCredentials&) = delete;
  SchannelCredentials& operator=(const SchannelCredentials&) = delete;
  ~SchannelCredentials() { Free(); }

  /// Whether credentials are held, and Acquire would only give the like again. `certificate` may be null.
  bool Matches(const SslProviderSettings& settings, PCCERT_CONTEXT certificate) const;
  SECURITY_STATUS Acquire(const SslProviderSettings& settings, PCCERT_CONTEXT certificate);
  void Free();

  /// Null while none are held.
  CredHandle* Handle() { return held ? &handle : nullptr; }
  uint32_t ProtocolMask() const { return protocolMask; }
  bool HasCertificate() const { return hasCertificate; }

 private:
  SECURITY_STATUS AcquireWith(const SslProviderSettings& settings, void* record);

  CredHandle handle{};
  bool held = false;
  bool hasCertificate = false;
  uint32_t protocolMask = 0;
  ByteBuffer acquiredFor;
};

}  // namespace tamble
