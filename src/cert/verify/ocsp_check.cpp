/*
 * Asks a certificate's OCSP responder whether the certificate is still good. CheckOcsp finds the
 * responder's URL and the issuer, taking the issuer from the chain or else downloading it. Ask
 * then writes the request, sends it and has the answer verified, and Judge turns the verified
 * status into a result. Failed downloads are reported as inconclusive, whereas answers that cannot
 * be accepted are refused.
 */
#include "cert/store/cert_store.h"
#include "cert/verify/chain_builder.h"
#include "cert/verify/ocsp.h"
#include "cert/verify/revocation.h"

namespace tamble {
namespace {

constexpr std::string_view kNotSupported = "OCSP check failed: OCSP is not supported by the certificate.";

// Call it only after ReadOcspResponse has succeeded, since it relies on the status as it stands.
// Ask puts one certificate in the request, so exactly one answer is expected.
Status Judge(const OcspResponse& response, const RevocationCheck& check) {
  if (response.singleResponses.Count() != 1) {
    return check.Refuse(kCertificateRefused, {"OCSP response doesn't match request"});
  }
  const OcspSingleResponse& single = response.singleResponses[0];
  if (single.status == OcspCertStatus::kGood) return kOk;
  if (single.status == OcspCertStatus::kUnknown) return check.Refuse(kCertificateRefused, {"Unknown certificate"});
  return check.Refuse(kCertificateRefused, {"Certificate is revoked, RevocationTime: ", single.revocationTime,
                                            ", RevokeReason: ", single.revocationReason});
}

// A null issuer is allowed and refused here, which gives both calls in CheckOcsp the same message.
Status Ask(std::string_view url, const X509Certificate& certificate, const X509Certificate* issuer,
           const RevocationCheck& check) {
  if (issuer == nullptr) {
    return check.Refuse(kCertificateRefused,
                        {"Failed to find the Issuer of the certificate: ", certificate.tbs.issuer});
  }
  OcspExchange exchange{.issuer = issuer};
  ByteBuffer request;
  TRY(exchange.certificates.Append(&certificate));
  TRY(WriteOcspRequest(exchange, request));

  ByteBuffer answer;
  if (const Status status = check.fetch(url, "application/ocsp-request", request, answer); status.Failed()) {
    return check.Inconclusive({"Failed to get a valid response from the OCSP server: ", url}, status);
  }
  if (const Status status = ReadOcspResponse(exchange, answer); status.Failed()) {
    // The error text is empty when decoding failed, hence the general text. A responder that
    // answers with status 3 is refused with "Try again later".
    return check.Refuse(status, {exchange.errorText.IsEmpty() ? kInvalidOcspResponse : exchange.errorText.Text()});
  }
  return Judge(exchange.response, check);
}

}  // namespace

Status CheckOcsp(const X509Certificate& certificate, const RevocationCheck& check) {
  ByteBuffer url;
  ByteBuffer issuerUrl;
  Status status = certificate.OcspResponderUrl(url);
  // Read only if the first read succeeded, so that its failure is not overwritten.
  if (status.Ok()) status = certificate.CaIssuersUrl(issuerUrl);
  if (status.Failed()) return check.Refuse(status, {kNotSupported});
  if (url.IsEmpty()) return check.Inconclusive({kNotSupported});

  const X509Certificate* issuer = FindIssuer(certificate, check.chain);
  // The download is tried only when the chain has no issuer and the certificate gives a URL for
  // one. With neither, Ask receives null and refuses.
  if (issuer != nullptr || issuerUrl.IsEmpty()) return Ask(url.Text(), certificate, issuer, check);

  ByteBuffer download;
  status = check.fetch(issuerUrl.Text(), {}, {}, download);
  if (status.Failed()) return check.Inconclusive({"Failed to get the Issuer from the url: ", issuerUrl}, status);
  CertStore store;
  // Must outlive the call of Ask below, which uses the issuer pointer that FindIssuer picks from
  // this list.
  X509CertificateList candidates;
  if (store.LoadAutoDetect(download, {.certificatesOnly = true}).Failed()) {
    return check.Refuse(kRevocationCheckFailed, {"Failed to decode the Issuer certificate"});
  }
  TRY(store.CollectCertificates(candidates));
  return Ask(url.Text(), certificate, FindIssuer(certificate, candidates), check);
}

}  // namespace tamble
