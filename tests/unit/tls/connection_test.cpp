// Our client against our server, in memory.

#include "support/test.h"
#include "support/tls_endpoint.h"

namespace tamble {
namespace {

struct Pair {
  explicit Pair(uint32_t clientVersions, const char* serverKey = "ECDSA_P256") {
    client.engine.settings.protocolMask = clientVersions;
    LoadTestCertificate(serverKey, server.engine.localCertificate);
  }

  void Start() {
    server.Start();
    client.Start();
  }

  void Connect(size_t pieceSize = SIZE_MAX) {
    Start();
    Exchange(client, server, pieceSize);
    CAPTURE(client.errorText);
    CAPTURE(server.errorText);
    REQUIRE((client.status.Ok() && server.status.Ok() && client.completions == 1 && server.completions == 1));
  }

  TlsEndpoint client{TlsRole::kClient};
  TlsEndpoint server{TlsRole::kServer};
};

std::string Pattern(size_t length) {
  std::string text(length, 0);
  for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>(i % 251);
  return text;
}

TEST_CASE("each kind of handshake completes when fed a byte at a time, carries data and resumes") {
  const struct {
    uint32_t versions;
    const char* suite;
    const char* serverKey;
    const char* clientKey;
  } rows[] = {
      {kTls13Bits, "TLS_CHACHA20_POLY1305_SHA256", "Ed25519"},
      {kTls13Bits, "TLS_AES_256_GCM_SHA384", "RSA", "ECDSA_P256"},
      // Below TLS 1.3 our server asks for RSA and DSA certificates only.
      {kTls12Bits, "TLS_ECDHE_ECDSA_WITH_AES_128_GCM_SHA256", "ECDSA_P256", "RSA"},
      {kTls12Bits, "TLS_ECDH_ECDSA_WITH_AES_256_CBC_SHA384", "ECDSA_P256"},
      {kTls12Bits, "TLS_RSA_WITH_RC4_128_MD5", "RSA", "RSA"},
      {kTls11Bits, "TLS_DHE_RSA_WITH_3DES_EDE_CBC_SHA", "RSA", "RSA"},
      {kTls10Bits, "TLS_ECDH_ANON_WITH_AES_128_CBC_SHA", "RSA"},
      {kTls10Bits, "TLS_RSA_EXPORT_WITH_DES40_CBC_SHA", "RSA"},
  };
  for (const auto& row : rows) {
    CAPTURE(std::string_view(row.suite));
    Pair pair(row.versions, row.serverKey);
    for (TlsEndpoint* side : {&pair.client, &pair.server}) {
      REQUIRE_OK(side->engine.settings.SetEnabledCipherSuites(row.suite));
      side->engine.settings.allowWeakDh = true;
      side->engine.settings.serverDhBits = 1024;
    }
    if (row.clientKey != nullptr) LoadTestCertificate(row.clientKey, pair.client.engine.localCertificate);
    pair.server.engine.settings.requireClientCertificate = row.clientKey != nullptr;

    pair.Connect(1);
    CHECK_FALSE(pair.client.engine.IsResumed());
    const std::string data = Pattern(2 * kMaxFragmentLength + 1);
    CHECK_OK(pair.client.Send(data));
    CHECK_OK(pair.server.Send("answer"));
    Exchange(pair.client, pair.server, 1000);
    CHECK(pair.server.received == data);
    CHECK(pair.client.received == "answer");

    pair.Connect();
    const bool ticketIsIgnored = row.versions == kTls13Bits && row.clientKey != nullptr;
    CHECK(pair.client.engine.IsResumed() == !ticketIsIgnored);
    CHECK(pair.server.engine.IsResumed() == !ticketIsIgnored);
  }
}

TEST_CASE("a session is offered only to its host, only while reuse is on, and also by an engine that copies it") {
  for (const uint32_t versions : {kTls12Bits, kTls13Bits}) {
    Pair pair(versions);
    pair.Connect();
    REQUIRE_OK(pair.client.engine.settings.serverName.AssignString("other"));
    pair.Connect();
    CHECK_FALSE(pair.server.engine.IsResumed());

    TlsEndpoint second(TlsRole::kClient);
    REQUIRE_OK(second.engine.CopySettingsFrom(pair.client.engine));
    pair.server.Start();
    second.Start();
    Exchange(second, pair.server);
    CHECK((second.completions == 1 && second.engine.IsResumed()));

    pair.client.engine.settings.reuseSession = false;
    pair.Connect();
    CHECK_FALSE(pair.server.engine.IsResumed());
  }
}

TEST_CASE("a session made without a client certificate does not resume once one is required") {
  for (const uint32_t versions : {kTls12Bits, kTls13Bits}) {
    Pair pair(versions);
    pair.Connect();
    pair.server.engine.settings.requireClientCertificate = true;
    pair.Start();
    Exchange(pair.client, pair.server);
    CHECK(pair.client.Logged("Client certificate is not specified."));
    CHECK(pair.server.completions == 0);
    CHECK(pair.server.errorText == "Client did not send any certificates and SSLAuthenticateClients is true");
  }
}

TEST_CASE("every connection of an engine survives a HelloRetryRequest, with and without a ticket") {
  Pair pair(kTls13Bits);
  REQUIRE_OK(pair.server.engine.settings.tls13SupportedGroups.AssignString("ecdhe_secp256r1"));
  for (const bool resumed : {false, true}) {
    pair.Connect();
    CHECK(pair.server.Logged("HelloRetryRequest message sent"));
    CHECK(pair.client.engine.IsResumed() == resumed);
  }
}

TEST_CASE("a handshake message longer than a record is cut") {
  Pair pair(kTls12Bits);
  for (int i = 0; i < 3000; ++i) REQUIRE_OK(pair.client.engine.settings.alpnText.AppendString("protocol,"));
  pair.Start();
  CHECK(ByteReader(AsBytes(pair.client.outbox)).PeekUInt16At(3) == kMaxFragmentLength);
  pair.Connect();
}

TEST_CASE("nothing leaves before the handshake ends, and what the socket refuses follows in order") {
  Pair pair(kTls12Bits);
  TlsEndpoint& client = pair.client;
  const auto trickle = [&] {
    while (client.engine.HasPendingOutput() || !client.outbox.empty()) {
      client.room = 50;
      client.engine.Flush().Ignore();
      Exchange(client, pair.server);
    }
  };
  client.room = 10;
  pair.Start();
  CHECK_OK(client.status);
  CHECK(client.Send("secret") == kTlsNotConnected);
  trickle();
  REQUIRE(client.completions == 1);

  const std::string data = Pattern(kMaxFragmentLength + 1);
  size_t sent = 0;
  CHECK(client.engine.Send(AsBytes(data), sent) == kTlsWouldBlock);
  CHECK(sent == kMaxFragmentLength);
  CHECK(client.engine.Send(AsBytes(data), sent) == kTlsWouldBlock);
  CHECK(sent == 0);
  CHECK_OK(client.engine.SendAlert(AlertLevel::kWarning, Alert::kCloseNotify));
  CHECK(client.Send("late") == kTlsNotConnected);
  trickle();
  CHECK(pair.server.received == data.substr(0, kMaxFragmentLength));
  CHECK(pair.server.engine.ReceivedCloseNotify());
  CHECK(client.engine.ReceivedCloseNotify());

  client.Receive(std::string("\x17\x03\x03\x00\x04late", 9));
  CHECK_OK(client.status);
  CHECK(client.received.empty());
}

TEST_CASE("the owner may receive, disconnect or start again from its callbacks") {
  Pair pair(kTls13Bits);
  TlsEndpoint& client = pair.client;
  const auto sealed = [&](std::initializer_list<const char*> pieces) {
    for (const char* piece : pieces) REQUIRE_OK(pair.server.Send(piece));
    return std::exchange(pair.server.outbox, {});
  };

  SUBCASE("more bytes in the middle of the certificate check") {
    pair.Start();
    pair.server.Receive(std::exchange(client.outbox, {}));
    const std::string flight = std::exchange(pair.server.outbox, {});
    client.duringCertificate = [&] {
      CHECK(client.engine.Start() == kBusy);
      client.Receive(flight.substr(flight.size() - 10));
    };
    client.Receive(flight.substr(0, flight.size() - 10));
    CHECK(client.completions == 1);
  }
  SUBCASE("more bytes from the data event") {
    pair.Connect();
    const std::string first = sealed({"1", "2"});
    std::string second = sealed({"3"});
    client.afterData = [&] { client.Receive(std::exchange(second, {})); };
    client.Receive(first);
    CHECK(client.received == "123");
  }
  SUBCASE("a disconnect from the data event") {
    pair.Connect();
    client.afterData = [&] { client.engine.OnDisconnected(false); };
    client.Receive(sealed({"1", "2"}));
    CHECK(client.received == "1");
  }
  SUBCASE("a new connection from the data event") {
    pair.Connect();
    client.afterData = [&] { pair.Start(); };
    client.Receive(sealed({"1", "2"}));
    Exchange(client, pair.server);
    CHECK((client.status.Ok() && client.completions == 1 && client.received.empty()));
  }
}

TEST_CASE("a handshake that cannot succeed says why") {
  Pair pair(kTls12Bits);
  TlsSettings& client = pair.client.engine.settings;
  TlsSettings& server = pair.server.engine.settings;
  const auto fails = [&](const TlsEndpoint& side, int code, const std::string& text) {
    pair.Start();
    Exchange(pair.client, pair.server);
    CHECK(side.status.Code() == code);
    CHECK(side.errorText == text);
    CHECK(pair.client.completions + pair.server.completions == 0);
  };

  SUBCASE("an untrusted certificate") {
    pair.client.acceptsAnyCertificate = false;
    fails(pair.client, 275, "Server certificate verification failed. Connection aborted.");
    CHECK(pair.client.certificateVerdict.starts_with("[800B0109] A certification chain"));
    CHECK(pair.server.errorText == "Received fatal alert: CERTIFICATE_UNKNOWN");
  }
  SUBCASE("SSL 3.0 alone") {
    client.protocolMask = kSsl30Bits;
    fails(pair.client, 278, "No supported protocol versions enabled");
  }
  SUBCASE("a hello in the format of SSL 2.0") {
    client.protocolMask = kSsl30Bits | kTls12Bits;
    fails(pair.server, 278, "SSL 3.0 and SSL 2.0 are not supported");
  }
  SUBCASE("no common version") {
    client.protocolMask = kTls10Bits;
    server.protocolMask = kTls12Bits;
    fails(pair.server, 276, "Negotiate SSL version failed: client wants TLS1.0,SSL3.0");
    server.protocolMask = kTls13Bits;
    fails(pair.server, 278, "Could not agree on tls version. Only tls 1.3 is accepted.");
  }
  SUBCASE("only RSA suites for an EC key") {
    REQUIRE_OK(client.SetEnabledCipherSuites("TLS_ECDHE_RSA_WITH_AES_128_GCM_SHA256"));
    fails(pair.server, 278, "Could not agree on a cipher suite");
  }
  SUBCASE("a server that falls back for want of a TLS 1.3 suite marks its random") {
    client.protocolMask = kTls12Bits | kTls13Bits;
    REQUIRE_OK(server.SetEnabledCipherSuites("TLS_ECDHE_ECDSA_WITH_AES_128_GCM_SHA256"));
    fails(pair.client, -1, "tls 1.2 downgrade attack detected.");
  }
  SUBCASE("a peer that hangs up, or speaks something else") {
    pair.Start();
    pair.client.engine.OnDisconnected(true);
    CHECK(pair.client.errorText == "Remote host disconnected during SSL negotiation.");
    pair.Start();
    pair.client.Receive("HTTP/1.1 400 Bad Request");
    pair.client.engine.OnDisconnected(true);
    CHECK(pair.client.errorText == "Unrecognized SSL packet data received.");
  }
}

TEST_CASE("the trace shows the packets and the outcome, and a flight leaves in one send") {
  Pair pair(kTls12Bits, "RSA");
  REQUIRE_OK(pair.client.engine.settings.SetEnabledCipherSuites("TLS_ECDHE_RSA_WITH_AES_128_CBC_SHA"));
  pair.client.engine.settings.logSslPackets = true;
  pair.Connect();
  CHECK(pair.client.rawSends == 2);
  CHECK(pair.client.Logged("[TLS] Outgoing Handshake Protocol: Finished (69 bytes)\r\n00000000  16 03 03 00 40"));
  CHECK(pair.client.Logged("\r\n-----Decrypted (21 bytes)-----\r\n00000000  16 03 03 00 10 14 00 00"));
  CHECK(pair.client.Logged(
      "Negotiated SSL parameters: Protocol: TLS1.2 Cipher: AES Cipher strength: 128 Hash: SHA1 Hash Strength: 0x14 "
      "Key exchange: ECDH Ephemeral RSA Key exchange strength: 256 Local Signature scheme: None "
      "Remote Signature scheme: RSA_SHA512\n"));
}

TEST_CASE("the owner of a server may change the certificate once it has seen the hello") {
  Pair pair(kTls13Bits, "RSA");
  pair.server.onConnectionRequest = [](TlsConnectionRequest& request) {
    CHECK(request.cipherSuites.StartsWith("TLS_AES_256_GCM_SHA384 (0x1302),TLS_CHACHA20"));
    CHECK(request.signatureSchemes.EndsWith(",ed25519,ed448"));
    REQUIRE_OK(request.store.AssignString(TestCertificatePem("Ed25519")));
    REQUIRE_OK(request.password.AssignString("unused"));
  };
  pair.Connect();
  CHECK(pair.client.Logged("Remote Signature scheme: ed25519"));
}

}  // namespace
}  // namespace tamble
