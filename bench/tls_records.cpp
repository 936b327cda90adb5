// What the record layer adds to the cipher: sending and receiving 1 MB, against only encrypting and decrypting it.

#include <benchmark/benchmark.h>

#include "support/tls_endpoint.h"

namespace tamble {
namespace {

// 64 records of 16,384 bytes make 1,048,576 bytes, the 1 MB in the names.
constexpr size_t kRecords = 64;
const std::string kFragment(kMaxFragmentLength, 'x');

void OverTls(benchmark::State& state, const CipherSuite* suite) {
  TlsEndpoint client(TlsRole::kClient);
  TlsEndpoint server(TlsRole::kServer);
  LoadTestCertificate("ECDSA_P256", server.engine.localCertificate);
  // Only the client is narrowed to one version and one suite, which leaves the server no other
  // choice.
  client.engine.settings.protocolMask = suite->IsTls13() ? kTls13Bits : kTls12Bits;
  Must(client.engine.settings.SetEnabledCipherSuites(suite->name));
  server.Start();
  client.Start();
  // Completes the handshake before the timing starts.
  Exchange(client, server);
  while (state.KeepRunning()) {
    for (size_t i = 0; i < kRecords; ++i) {
      Must(server.Send(kFragment));
      client.Receive(server.outbox);
      // The size is that of this record alone because both buffers are emptied after each one. A
      // record left in the outbox would be handed to the client a second time.
      if (client.received.size() != kFragment.size()) std::abort();
      server.outbox.clear();
      client.received.clear();
    }
  }
}

void BareCipher(benchmark::State& state, const CipherSuite* suite) {
  const uint8_t bytes[32] = {};
  CipherParameters parameters{.key = ByteView(bytes).first(suite->keyLength), .iv = ByteView(bytes).first(12)};
  CryptoComponent sealer;
  CryptoComponent opener;
  Must(sealer.CreateCipherByName(suite->CipherName(), parameters));
  // The opener shares the key and IV, and differs only in direction.
  parameters.direction = CipherDirection::kDecrypt;
  Must(opener.CreateCipherByName(suite->CipherName(), parameters));
  ByteBuffer sealed;
  ByteBuffer opened;
  while (state.KeepRunning()) {
    for (size_t i = 0; i < kRecords; ++i) {
      // Both sides are set up anew for each record, as a record layer must do. No additional data
      // is given, so authenticating it counts as part of what TLS adds.
      for (CryptoComponent* side : {&sealer, &opener}) Must(side->RekeyCipher({parameters.iv, kAeadTagLength}));
      Must(sealer.Cipher()->EncryptFinalWithTag(AsBytes(kFragment), sealed));
      Must(opener.Cipher()->DecryptFinalWithTag(sealed, opened));
      sealed.Truncate(0);
      opened.Truncate(0);
    }
  }
}

// Runs before main, so the suite table has to be usable by then. Each code must be in it, since
// the name is read at once.
[[maybe_unused]] const bool kRegistered = [] {
  for (const uint16_t code : {0x1301, 0x1303, 0xC02C}) {
    const CipherSuite* suite = FindCipherSuiteByCode(code);
    const std::string name = std::string("1 MB in ") + suite->name;
    benchmark::RegisterBenchmark((name + "/ours").c_str(), OverTls, suite);
    benchmark::RegisterBenchmark((name + "/bare cipher").c_str(), BareCipher, suite);
  }
  return true;
}();

}  // namespace
}  // namespace tamble
