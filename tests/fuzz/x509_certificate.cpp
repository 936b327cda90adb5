// Any bytes as a peer's certificate, through all that a handshake asks of one.

#include "cert/x509/x509_certificate.h"

#include "cert/x509/name_compare.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tamble;
  X509Certificate certificate;
  if (ParseX509Certificate({data, size}, certificate).Failed()) return 0;

  // Decoding read the alternative names whole, so showing them cannot fail but for memory.
  ByteBuffer text;
  const Status shown = certificate.SubjectAltNameText(text, true);
  if (shown.Failed() && shown != kOutOfMemory) __builtin_trap();
  certificate.HasUnknownCriticalExtension();
  certificate.ExtendedKeyUsageText(text).Ignore();
  certificate.CrlDistributionPointsText(text).Ignore();
  certificate.OcspResponderUrl(text).Ignore();
  for (const std::string_view host : {"www.example.com", "www.example.com.", "127.0.0.1", "::1"}) {
    certificate.MatchesHost(host);
  }
  certificate.MatchesHost(certificate.tbs.issuer.Text().substr(certificate.tbs.issuer.Text().rfind('=') + 1));
  NamesEqual(certificate.tbs.subject.Text(), certificate.tbs.issuer.Text());
  VerifyWithKeyStore(certificate.PublicKey(), certificate.signature, certificate.tbsDer, certificate.signatureAlgorithm)
      .Ignore();
  return 0;
}
