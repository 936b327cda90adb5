// The steps of the TLS 1.3 key schedule, which a client and a server take at the same points of the transcript.

#include "tls/tls_engine.h"

namespace tamble {

Status TlsEngine::DeriveLoggedSecret(std::string_view label, std::string_view keyLogLabel, ByteBuffer& secret) {
  TRY(handshake.schedule.DeriveSecret(label, handshake.transcript, secret));
  WriteKeyLog(keyLogLabel, secret);
  return kOk;
}

/// After the ServerHello. Our own records are protected from here on.
Status TlsEngine::Tls13HandshakeSecrets(ByteView sharedSecret) {
  TRY(handshake.schedule.Advance(sharedSecret));
  TRY(DeriveLoggedSecret("c hs traffic", "CLIENT_HANDSHAKE_TRAFFIC_SECRET", handshake.handshakeSecret.client));
  TRY(DeriveLoggedSecret("s hs traffic", "SERVER_HANDSHAKE_TRAFFIC_SECRET", handshake.handshakeSecret.server));
  return InstallSecret(role, handshake.handshakeSecret[role]);
}

/// After the server's Finished. The server's records have their final keys from here on.
Status TlsEngine::Tls13ApplicationSecrets() {
  SecureByteBuffer exporterSecret;
  TRY(handshake.schedule.Advance());
  TRY(DeriveLoggedSecret("c ap traffic", "CLIENT_TRAFFIC_SECRET_0", handshake.applicationSecret.client));
  TRY(DeriveLoggedSecret("s ap traffic", "SERVER_TRAFFIC_SECRET_0", handshake.applicationSecret.server));
  TRY(DeriveLoggedSecret("exp master", "EXPORTER_SECRET", exporterSecret));
  return InstallSecret(TlsRole::kServer, handshake.applicationSecret.server);
}

Status TlsEngine::InstallSecret(TlsRole sender, ByteView trafficSecret) {
  TrafficKeys keys;
  TRY(Tls13TrafficKeys(*pending.suite, trafficSecret, keys));
  return InstallKeys(sender, keys);
}

}  // namespace tamble
