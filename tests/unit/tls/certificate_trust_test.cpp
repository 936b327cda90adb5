// Whom the engine trusts when its owner has no opinion.

#include "cert/keys/pem.h"
#include "support/tls_endpoint.h"
#include "support/vectors.h"

namespace tamble {
namespace {

struct Strangers {
  explicit Strangers(uint32_t version, const char* serverKey = "ECDSA_P256") {
    client.acceptsAnyCertificate = server.acceptsAnyCertificate = false;
    settings.protocolMask = version;
    settings.reuseSession = false;
    LoadTestCertificate(serverKey, server.engine.localCertificate);
    REQUIRE_OK(settings.serverCaCerts.AssignString(TestCertificatePem(serverKey)));
  }

  bool Connect() {
    server.Start();
    client.Start();
    Exchange(client, server);
    return client.completions == 1 && server.completions == 1;
  }

  TlsEndpoint client{TlsRole::kClient};
  TlsEndpoint server{TlsRole::kServer};
  TlsSettings& settings = client.engine.settings;
};

std::string PkitsPem(const std::string& name) {
  ByteBuffer pem;
  REQUIRE_OK(PemEncode(pem, kCertificateLabel, AsBytes(ReadCryptographyVectorsFile("x509/PKITS_data/certs/" + name))));
  return std::string(pem.Text());
}

TEST_CASE("a server needs a trusted chain and the right name, or to be the very certificate that was accepted") {
  for (const uint32_t version : {kTls12Bits, kTls13Bits}) {
    Strangers pair(version);
    CHECK(pair.Connect());

    REQUIRE_OK(pair.settings.serverName.AssignString("other.test"));
    CHECK_FALSE(pair.Connect());
    CHECK(pair.client.Logged("Error verifying Server certificate:  113 Server name does not match server certificate"));

    // The same names and serial number, with another key.
    REQUIRE_OK(pair.settings.serverCaCerts.AssignString(TestCertificatePem("RSA")));
    REQUIRE_OK(pair.settings.acceptedServerCertificate.AssignString(TestCertificatePem("RSA")));
    CHECK_FALSE(pair.Connect());
    CHECK(pair.client.Logged("Error verifying Server certificate: 800b0109 A certification chain processed"));

    REQUIRE_OK(pair.server.engine.localCertificate.GetPem(pair.settings.acceptedServerCertificate));
    CHECK(pair.Connect());
    REQUIRE_OK(pair.settings.acceptedServerCertificate.Assign(pair.server.engine.localCertificate.GetEncoded()));
    CHECK(pair.Connect());
  }
}

TEST_CASE("a client's certificate needs a trusted chain, and no name") {
  Strangers pair(kTls12Bits);
  TlsSettings& server = pair.server.engine.settings;
  server.requireClientCertificate = true;
  server.serverName.Clear();
  LoadTestCertificate("RSA", pair.client.engine.localCertificate);
  REQUIRE_OK(server.acceptedServerCertificate.Assign(pair.client.engine.localCertificate.GetEncoded()));
  CHECK_FALSE(pair.Connect());
  CHECK(pair.server.errorText == "Client certificate verification failed. Connection aborted.");
  REQUIRE_OK(server.serverCaCerts.AssignString(TestCertificatePem("RSA")));
  CHECK(pair.Connect());
}

TEST_CASE("on TLS 1.2 the certificate's signature algorithm must be listed, whatever the owner says") {
  Strangers pair(kTls12Bits);
  pair.client.acceptsAnyCertificate = true;
  REQUIRE_OK(pair.settings.tls12SignatureAlgorithms.AssignString("sha384-ecdsa,sha256-rsa"));
  CHECK_FALSE(pair.Connect());
  CHECK(pair.client.errorText ==
        "Unsupported certificate signature algorithm (ECDSA_SHA256). Supported signature algorithms: "
        "sha384-ecdsa,sha256-rsa");
  pair.settings.protocolMask = kTls13Bits;
  CHECK(pair.Connect());
}

TEST_CASE("a revocation check without a way to fetch refuses") {
  Strangers pair(kTls13Bits);
  pair.settings.checkCrl = 1;
  CHECK_FALSE(pair.Connect());
  pair.settings.revocationFetch = [](std::string_view, std::string_view, ByteView, ByteBuffer&) { return kFailed; };
  CHECK(pair.Connect());
  CHECK(pair.client.Logged("OCSP/CRL check OK."));
}

TEST_CASE("our certificate goes with its intermediates when the chain reaches a root") {
  Strangers pair(kTls13Bits);
  const std::string root = PkitsPem("TrustAnchorRootCertificate.crt");
  const std::string store = ReadCryptographyVectorsFile("x509/PKITS_data/pkcs12/ValidCertificatePathTest1EE.p12");
  REQUIRE_OK(pair.server.engine.localCertificate.SetStore(AsBytes(store), "password", "*", StoreType::kPfxData));
  REQUIRE_OK(pair.settings.serverCaCerts.AssignString(root));
  pair.settings.securityFlags = kIgnoreHostName;
  CHECK_FALSE(pair.Connect());
  REQUIRE_OK(pair.server.engine.settings.caCerts.AssignString(root + ';' + PkitsPem("GoodCACert.crt")));
  CHECK(pair.Connect());
}

}  // namespace
}  // namespace tamble
