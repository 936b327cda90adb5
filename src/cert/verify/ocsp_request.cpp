/*
 * Encodes an OCSP request as DER, from the inside out. WriteOcspRequest has WriteTbsRequest write
 * the part that can be signed, appends a signature if the exchange has a signer, and wraps the
 * result in the outer sequence. On the way, WriteRequestList records each certificate ID in the
 * exchange, against which the answer is later compared.
 */
#include "cert/der/oid_names.h"
#include "cert/der/oids.h"
#include "cert/verify/ocsp.h"
#include "cert/x509/general_names.h"
#include "crypto/crypto_component.h"

namespace tamble {
namespace {

// The order of the fields is fixed by the CertID syntax: algorithm, hash of the issuer's name,
// hash of its key, serial number. The name and key come from the issuer, and only the serial from
// the certificate itself.
Status BuildCertId(std::string_view hashName, const X509Certificate& issuer, const X509Certificate& certificate,
                   DerWriter& certId) {
  ByteBuffer nameHash;
  ByteBuffer keyHash;
  TRY(HashOneShotByName(hashName, issuer.tbs.subjectDer, nameHash));
  TRY(HashPublicKey(hashName, issuer, keyHash));
  TRY(WriteAlgorithmIdentifier(HashNameToOid(hashName), certId));
  TRY(DerAppendElement(certId, nameHash, tag::kOctetString));
  TRY(DerAppendElement(certId, keyHash, tag::kOctetString));
  // Appended as it is, because serialDer already has its tag and length.
  TRY(certId.output.Append(certificate.tbs.serialDer));
  return DerWrapInTag(certId, tag::kSequence);
}

Status WriteRequestList(OcspExchange& exchange, DerWriter& writer) {
  // Without this, writing the same exchange twice would leave stale IDs in the list, and the
  // answer would no longer match it.
  exchange.requestCertIds.Clear();
  TRY(DerOpenConstructed(writer));
  for (const X509Certificate* certificate : exchange.certificates) {
    DerWriter certId;
    TRY(BuildCertId(exchange.hashName, *exchange.issuer, *certificate, certId));
    TRY(exchange.requestCertIds.AppendBytes(certId.output));
    // The ID is already a sequence of its own; this adds the Request sequence around it.
    TRY(DerAppendElement(writer, certId.output, tag::kSequence));
  }
  return DerCloseConstructed(writer);
}

// The version is left out because it has its default value. The optional parts are left out when
// empty, as an empty wrapper would be malformed.
Status WriteTbsRequest(OcspExchange& exchange, DerWriter& writer) {
  TRY(DerOpenConstructed(writer));
  if (!exchange.requestorName.empty()) {
    TRY(DerOpenConstructed(writer, tag::Explicit(1)));
    TRY(WriteGeneralName(writer, exchange.requestorName));
    TRY(DerCloseConstructed(writer));
  }
  TRY(WriteRequestList(exchange, writer));
  if (!exchange.requestExtensions.IsEmpty()) {
    TRY(DerOpenConstructed(writer, tag::Explicit(2)));
    TRY(WriteExtensionList(writer, exchange.requestExtensions));
    TRY(DerCloseConstructed(writer));
  }
  return DerCloseConstructed(writer);
}

/// Signs what the writer holds, and appends the signature to it.
Status WriteRequestSignature(DerWriter& writer, const KeyStore& key, const X509Certificate& signer) {
  ByteBuffer signature;
  // Sign before anything is appended: at this point the output is exactly the tbsRequest that the
  // signature covers. The hash named here and the algorithm identifier written below must change
  // together.
  TRY(SignWithKeyStore(writer.output, "SHA1", key, signature));
  TRY(DerOpenConstructed(writer, tag::Explicit(0)));
  TRY(DerOpenConstructed(writer));
  TRY(WriteAlgorithmIdentifier(oid::kSha1WithRsa, writer));
  TRY(DerAppendBitString(writer, signature));
  TRY(DerOpenConstructed(writer, tag::Explicit(0)));
  TRY(DerAppendElement(writer, signer.der, tag::kSequence));
  // Closes, from the inside, the certificate wrapper, the signature sequence and the outer [0].
  return DerCloseSeveral(writer, 3);
}

}  // namespace

Status WriteOcspRequest(OcspExchange& exchange, ByteBuffer& request) {
  if (exchange.issuer == nullptr) return kCertificateNotFound;
  DerWriter writer;
  TRY(WriteTbsRequest(exchange, writer));
  if (exchange.signer != nullptr) {
    // A signer without a key is an error, while a key without a signer leaves the request
    // unsigned.
    TRY(exchange.signerKey != nullptr ? WriteRequestSignature(writer, *exchange.signerKey, *exchange.signer) : kNoKey);
  }
  TRY(DerWrapInTag(writer, tag::kSequence));
  return request.Assign(writer.output);
}

Status HashPublicKey(std::string_view hashName, const X509Certificate& certificate, ByteBuffer& hash) {
  ByteView bits;
  ByteBuffer unused;  // A decoded certificate has a well-formed key.
  // Only the content of the key's bit string is hashed, without tag, length or algorithm, as both
  // a CertID and a responder's key hash require.
  TRY(ReadSubjectPublicKeyBits(certificate.tbs.publicKeyDer, bits, unused));
  return HashOneShotByName(hashName, bits, hash);
}

}  // namespace tamble
