#include "net/transport/engine_provider.h"

#include "net/revocation_fetch.h"
#include "net/transport/ssl_transport.h"

namespace tamble {

Status EngineProvider::Start() {
  TRY(engine.ResetSettings(owner, TlsRole::kClient));
  TlsSettings& settings = engine.settings;
  TRY(settings.CopyFrom(transport.ssl));

  const SslProviderSettings& shared = transport.sslProvider;
  settings.protocolMask = shared.SSLEnabledProtocols;
  settings.securityFlags = static_cast<uint32_t>(shared.SSLSecurityFlags);
  settings.allowRenegotiation = shared.SSLEnableRenegotiation;
  settings.reuseSession = shared.ReuseSSLSession;
  settings.revocationFetch = FetchRevocationData;
  TRY(settings.SetEnabledCipherSuites(shared.SSLEnabledCipherSuites.Text()));
  TRY(settings.serverName.AssignString(transport.ServerName()));
  TRY(settings.alpnText.Assign(transport.ALPNExtension));
  TRY(engine.localCertificate.CopyFrom(transport.localCertificate));

  owner.OnTlsLog("Using internal security API.");
  return engine.Start();
}

}  // namespace tamble
