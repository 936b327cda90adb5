// What the platform's verifier reports, and that it refuses when Windows cannot be asked.

#include "cert/platform/platform_verification.h"

#include "cert/keys/pem.h"
#include "support/vectors.h"

namespace tamble {
namespace {

/// A leaf and its CA, whose root Windows does not know.
struct Received {
  // The CA goes into the store as well, so that a chain can reach it. Only the first pass hands
  // out a context: leaf is still empty then, and already set when GoodCACert follows, so leaf
  // stays the end certificate.
  Received() {
    REQUIRE_OK(OpenMemoryStore(owner, store));
    for (const std::string name : {"ValidCertificatePathTest1EE", "GoodCACert"}) {
      REQUIRE_OK(sent.AppendString(ReadCryptographyVectorsFile("x509/PKITS_data/certs/" + name + ".crt")));
      const ByteView der = sent.BytesAt(sent.Count() - 1);
      REQUIRE(Crypt32Api::CertAddEncodedCertificateToStore(store.Get(), kCertEncoding, der.data(), der.size(),
                                                           CERT_STORE_ADD_NEW, leaf ? nullptr : leaf.Receive()));
    }
  }

  // Every call writes into the same verdict, which also carries includeChain in, so a setting made
  // before the call still applies.
  Status Verify(uint32_t flags) {
    return VerifyServerCertificate(owner, leaf.Get(), {.securityFlags = flags}, verdict);
  }

  // Members are destroyed in reverse order, so leaf is released before store, and owner goes last.
  Component owner;
  PackedStringList sent;
  CertStoreHandle store;
  CertContextHandle leaf;
  PlatformVerdict verdict;
};

TEST_CASE("the platform's verdict shows the names, and the issuers only on request") {
  Received received;
  PlatformVerdict& verdict = received.verdict;
  CHECK(received.Verify(0) == kIncompleteChain);
  CHECK(verdict.statusText.Text() == "[0x800b010a] A chain of certificates was not correctly created.");
  CHECK(verdict.subject.EndsWith("CN=Valid EE Certificate Test1"));
  CHECK(verdict.issuer.EndsWith("CN=Good CA"));

  ByteBuffer pem;
  REQUIRE_OK(PemEncode(pem, kCertificateLabel, received.sent.BytesAt(0)));
  CHECK(verdict.certificateText.Text() == pem.Text());
  // Without this flag the text held just the leaf; with it the CA follows, in the order of sent.
  verdict.includeChain = true;
  CHECK_OK(received.Verify(kAllowUnknownCa));
  REQUIRE_OK(JoinCertificatesAsPem(received.sent, pem));
  CHECK(verdict.certificateText.Text() == pem.Text());
}

TEST_CASE("a chain that Windows cannot build or judge is refused") {
  Received received;
  const ScopedValue noPolicy(Crypt32Api::CertVerifyCertificateChainPolicy, {});
  CHECK(received.Verify(kAllowUnknownCa) == kCertificateRefused);
  CHECK(received.verdict.statusText.StartsWith("Can't verify certificate chain (error 0x"));

  // The policy function is still missing here. The chain is asked for first, so its failure is the
  // one reported, and through owner rather than the verdict.
  const ScopedValue noChain(Crypt32Api::CertGetCertificateChain, {});
  CHECK(received.Verify(kAllowUnknownCa) == kPlatformChainFailed);
  CHECK(received.owner.ErrorText().starts_with("can't get certificate chain (error 0x"));
}

}  // namespace
}  // namespace tamble
