// Handshakes in FIPS mode, where Windows does all the cryptography. Wine's key storage provider is too incomplete for
// that, so it is faked; the hashes and ciphers are Wine's.

#include "../pk/fake_cng.h"
#include "support/test.h"
#include "support/tls_endpoint.h"

namespace tamble {
namespace {

using enum TlsRole;

/// One side is in FIPS mode and the other is not, so each checks the other's results.
struct MixedPair {
  MixedPair(TlsRole strict, uint32_t versions, const char* suites, const char* key) : strict(strict) {
    LoadTestCertificate(key, server.engine.localCertificate);
    client.engine.settings.protocolMask = versions;
    Must(client.engine.settings.SetEnabledCipherSuites(suites));
    Must(client.engine.settings.tls13KeyShareGroups.AssignString("ecdhe_x25519,ecdhe_secp384r1"));
  }

  void As(TlsRole role, const std::function<void()>& step) const {
    const ScopedValue fips(ProcessSettings::UseFIPSCompliantAPI, role == strict);
    step();
  }

  void Exchange() {
    while (!client.outbox.empty() || !server.outbox.empty()) {
      As(kServer, [&] { server.Receive(std::exchange(client.outbox, {})); });
      As(kClient, [&] { client.Receive(std::exchange(server.outbox, {})); });
    }
  }

  void Connect() {
    server.Start();
    As(kClient, [&] { client.Start(); });
    Exchange();
  }

  const TlsRole strict;
  const FakeCng fake{FakeCng::KeyStorageOnly{}};
  TlsEndpoint client{kClient};
  TlsEndpoint server{kServer};
};

TEST_CASE("in FIPS mode a handshake completes, carries data and resumes") {
  const struct {
    TlsRole strict;
    uint32_t versions;
    const char* suites;
    const char* key;
  } rows[] = {
      {kClient, kTls13Bits, "*", "ECDSA_P256"},
      {kClient, kTls13Bits, "TLS_AES_128_GCM_SHA256", "RSA"},
      {kClient, kTls12Bits, "TLS_ECDHE_RSA_WITH_AES_128_GCM_SHA256", "RSA"},
      {kClient, kTls12Bits, "TLS_RSA_WITH_AES_256_CBC_SHA", "RSA"},
      {kServer, kTls13Bits, "*", "ECDSA_P256"},
      {kServer, kTls12Bits, "TLS_ECDHE_ECDSA_WITH_AES_256_CBC_SHA384", "ECDSA_P256"},
      {kServer, kTls12Bits, "TLS_RSA_WITH_AES_256_CBC_SHA", "RSA"},
  };
  for (const auto& row : rows) {
    CAPTURE(&row - rows);
    MixedPair pair(row.strict, row.versions, row.suites, row.key);
    for (const bool resumed : {false, true}) {
      pair.Connect();
      CAPTURE(pair.client.errorText);
      CAPTURE(pair.server.errorText);
      pair.As(kClient, [&] { CHECK_OK(pair.client.Send("question")); });
      pair.As(kServer, [&] { CHECK_OK(pair.server.Send("answer")); });
      pair.Exchange();
      CHECK((pair.server.received == "question" && pair.client.received == "answer"));
      CHECK(pair.client.engine.IsResumed() == resumed);
    }
  }
}

TEST_CASE("in FIPS mode the versions that need MD5 fail") {
  MixedPair pair(kClient, kTls11Bits, "TLS_RSA_WITH_AES_256_CBC_SHA", "RSA");
  pair.Connect();
  CHECK(pair.client.status == kRefusedInFipsMode);
}

}  // namespace
}  // namespace tamble
