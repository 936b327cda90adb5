/*
 * Checks certificates against the revocation lists that they point to. For each http or https
 * point, CheckCrl downloads the list, decodes it and compares its issuer name, then LookUp
 * verifies its signature before searching it for the serial number. The first list that fails a
 * step ends the check, so kOk means that each one passed. CheckCrlChain repeats this for the
 * leading certificates of the chain.
 */
#include "cert/verify/chain_builder.h"
#include "cert/verify/crl.h"
#include "cert/verify/revocation.h"
#include "cert/x509/name_compare.h"
#include "framework/tokenizer.h"

namespace tamble {
namespace {

constexpr std::string_view kNoValidResponse = "Failed to get a valid response from the CRL server: ";

// Points with another scheme are dropped without an error. A certificate that lists only ldap
// points therefore yields no URL, which CheckCrl reports as inconclusive.
Status CollectHttpPoints(const X509Certificate& certificate, PackedStringList& urls) {
  ByteBuffer text;
  PackedStringList points;
  TRY(certificate.CrlDistributionPointsText(text));
  TRY(SplitString(points, text.Text(), ", ", EmptyPieces::kSkip));
  for (const std::string_view point : points) {
    if (StartsWithIgnoreCase(point, "http://") || StartsWithIgnoreCase(point, "https://")) {
      TRY(urls.AppendString(point));
    }
  }
  return kOk;
}

Status LookUp(const X509Certificate& certificate, const X509Certificate& issuer, const CrlRecord& crl,
              const RevocationCheck& check) {
  if (VerifyWithKeyStore(issuer.PublicKey(), crl.signature, crl.tbsDer, crl.signatureAlgorithm).Failed()) {
    return check.Refuse(kRevocationCheckFailed,
                        {"Server CRL cert check failed: CRL signature doesn't match CA calculated."});
  }
  ByteBuffer serial;
  TRY(certificate.SerialNumberHex(serial));
  for (size_t i = 0; i < crl.revokedSerials.Count(); ++i) {
    // Compared as numbers, so "0a1" matches "a1" whatever the leading zeros.
    if (!SerialHexEqual(crl.revokedSerials.At(i), serial.Text())) continue;
    return check.Refuse(kRevocationCheckFailed,
                        {"The certificate was revoked. The revocation date is: ", crl.revocationDates.At(i)});
  }
  return kOk;
}

}  // namespace

Status CheckCrl(const X509Certificate& certificate, const RevocationCheck& check) {
  constexpr std::string_view kNotSupported = "CRL check failed: CRL is not supported by the certificate.";
  PackedStringList urls;
  if (const Status status = CollectHttpPoints(certificate, urls); status.Failed()) {
    return check.Refuse(status, {kNotSupported});
  }
  if (urls.IsEmpty()) return check.Inconclusive({kNotSupported});

  const X509Certificate* issuer = FindIssuer(certificate, check.chain);
  for (const std::string_view url : urls) {
    ByteBuffer der;
    // Without an issuer nothing is fetched and kFailed takes the place of a result, so the next
    // line returns before *issuer is used below.
    const Status fetched = issuer != nullptr ? check.fetch(url, {}, {}, der) : kFailed;
    if (fetched.Failed()) return check.Inconclusive({kNoValidResponse, url}, fetched);

    CrlRecord crl;
    if (const Status status = ReadCrl(der, crl); status.Failed()) return check.Refuse(status, {kNoValidResponse, url});
    if (!NamesEqualIgnoreCase(crl.issuer.Text(), certificate.tbs.issuer.Text())) {
      return check.Inconclusive({kNoValidResponse, url});
    }
    TRY(LookUp(certificate, *issuer, crl, check));
  }
  return kOk;
}

Status CheckCrlChain(RevocationCheck check, size_t trustedCount) {
  for (size_t i = 0; i < trustedCount; ++i) {
    TRY(CheckCrl(check.chain[i], check));
    // Only the first certificate is checked with the caller's strictness. The parameter is a copy,
    // so the caller's own value stays as it was.
    check.strict = false;
  }
  return kOk;
}

}  // namespace tamble
