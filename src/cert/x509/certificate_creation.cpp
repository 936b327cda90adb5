/*
 * Builds and signs version 3 certificates, either from a request or as a placeholder around a bare
 * key. CreateCertificate picks the signing key, derives the signature algorithm from it, fills a
 * draft, signs the encoded inner part and parses the finished DER into the caller's object. The
 * signature covers those encoded bytes, so nothing in the draft's `tbs` may change once they are
 * written.
 */
#include "cert/x509/certificate_creation.h"

#include "cert/der/asn1_time.h"
#include "cert/der/oid_names.h"
#include "cert/der/oids.h"
#include "cert/x509/certificate_writer.h"
#include "framework/date_format.h"

namespace tamble {
namespace {

// X.509 counts versions from zero, so 2 stands for version 3.
constexpr int32_t kVersion3 = 2;

// A row applies when its name occurs anywhere in the requested hash name, in upper or lower case.
// Both spellings are needed, because "SHA-256" does not contain "SHA256".
constexpr std::pair<std::string_view, std::string_view> kRsaSignatures[] = {
    {"MD2", oid::kMd2WithRsa},        {"MD5", oid::kMd5WithRsa},        {"SHA1", oid::kSha1WithRsa},
    {"SHA-1", oid::kSha1WithRsa},     {"SHA256", oid::kSha256WithRsa},  {"SHA-256", oid::kSha256WithRsa},
    {"SHA384", oid::kSha384WithRsa},  {"SHA-384", oid::kSha384WithRsa}, {"SHA512", oid::kSha512WithRsa},
    {"SHA-512", oid::kSha512WithRsa}, {"SHA224", oid::kSha224WithRsa},  {"SHA-224", oid::kSha224WithRsa},
};

std::string_view SignatureOid(const KeyStore& signer, std::string_view hashName) {
  if (signer.type == KeyType::kDsa) return oid::kDsaWithSha1;
  if (signer.type == KeyType::kEc) return EcdsaSignatureOidForCurve(signer.ec.curveId);
  if (signer.type == KeyType::kEdDsa) return CurveIdToOid(signer.eddsa.curveId);
  for (const auto& [name, oid] : kRsaSignatures) {
    if (FindTextIgnoreCase(hashName, name) != kNotFound) return oid;
  }
  // A name that matches no row is passed on unchanged as the identifier, so it has to be the
  // dotted text of a signature algorithm already.
  return hashName;
}

Status FillTbs(const CertificateRequest& request, std::string_view signatureOid, TbsCertificate& tbs) {
  tbs.version = kVersion3;
  // Hex digits are read in pairs, so an odd count gets a leading zero: "123" becomes "0123", which
  // is the same number.
  TRY(tbs.serialHex.AssignAll({request.serialHex.size() % 2 != 0 ? "0" : "", request.serialHex}));
  TRY(tbs.signature.oid.AssignString(signatureOid));
  TRY(tbs.issuer.AssignString(request.issuer.empty() ? request.subject : request.issuer));
  TRY(FormatDateDaysFromNow(request.notBeforeDays, tbs.notBefore, kCertificateTimeFormat));
  TRY(FormatDateDaysFromNow(request.notAfterDays, tbs.notAfter, kCertificateTimeFormat));
  TRY(tbs.subject.AssignString(request.subject));
  TRY(request.subjectKey->ExportPublicKey(tbs.publicKey.key));
  return request.extensions != nullptr ? tbs.extensions.CopyFrom(*request.extensions) : kOk;
}

}  // namespace

Status CreateCertificate(const CertificateRequest& request, X509Certificate& certificate) {
  // FillTbs makes the same test on the issuer, which keeps name and key together: without an
  // issuer, both the issuer name and the signing key are the subject's.
  const KeyStore* signer = request.issuer.empty() ? request.subjectKey : request.issuerKey;
  if (signer == nullptr || request.subjectKey == nullptr) return kCertificateNotFound;
  const std::string_view signatureOid = SignatureOid(*signer, request.hashName);

  X509Certificate draft;
  DerWriter tbs;
  TRY(FillTbs(request, signatureOid, draft.tbs));
  TRY(EncodeTbsCertificate(draft.tbs, tbs));
  // A certificate names its signature algorithm twice, inside the signed part and next to the
  // signature, and RFC 5280 requires the two to be equal.
  TRY(draft.signatureAlgorithm.CopyFrom(draft.tbs.signature));
  TRY(signer->SignMessage(tbs.output, {.hashName = SignatureOidToHashName(signatureOid)}, draft.signature));

  // Decoding the draft fills every field, just as in a certificate that was read.
  DerWriter der;
  TRY(draft.EncodeDer(der));
  return ParseX509Certificate(der.output, certificate);
}

Status MakeSelfSignedCertificate(const KeyStore& key, X509Certificate& certificate) {
  constexpr std::string_view kName = "CN=pem_cert";
  constexpr int32_t kThrowawayKeyBits = 1024;
  KeyStore throwaway;
  if (!key.HasPrivateKey()) TRY(CreateKeyPairByName("RSA", kThrowawayKeyBits, throwaway));
  // The issuer is given although it equals the subject. With an empty one CreateCertificate would
  // ignore `issuerKey` and sign with `key`, which may have no private half.
  return CreateCertificate({.subjectKey = &key,
                            .subject = kName,
                            .serialHex = "01",
                            .notAfterDays = 365,
                            .issuer = kName,
                            .issuerKey = key.HasPrivateKey() ? &key : &throwaway,
                            .hashName = "SHA1"},
                           certificate);
}

std::string_view EcdsaSignatureOidForCurve(CurveId curve) {
  // This relies on the order of CurveId: the whole range from kEd25519 to kX448 is left out.
  if (curve >= CurveId::kEd25519 && curve <= CurveId::kX448) return {};
  // The field size is rounded up to whole bytes, hence the ranges below: 48 bytes give 384 bits
  // and SHA-384, while the 66 bytes of a 521-bit curve give 528 and SHA-512.
  const int32_t bits = 8 * CurveFieldSize(curve);
  if (bits <= 0) return {};
  if (bits <= 256) return oid::kEcdsaWithSha256;
  return bits <= 384 ? oid::kEcdsaWithSha384 : oid::kEcdsaWithSha512;
}

}  // namespace tamble
