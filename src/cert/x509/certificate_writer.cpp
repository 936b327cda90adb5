/*
 * Turns a certificate back into DER and PEM. EncodeDer copies the stored DER when there is one,
 * and otherwise builds the outer SEQUENCE from the signed part, the algorithm and the signature.
 * EncodeTbsCertificate writes its fields in the order that X.509 prescribes, and each opened
 * element must be closed before the next sibling begins.
 */
#include "cert/x509/certificate_writer.h"

#include "cert/der/asn1_time.h"
#include "cert/keys/key_writers.h"
#include "cert/keys/pem.h"
#include "cert/x509/name.h"
#include "framework/hex.h"

namespace tamble {
namespace {

Status WriteSerial(const TbsCertificate& tbs, DerWriter& writer) {
  // `serialDer` is a complete element with its header and is copied as it is. The hex digits give
  // only the number, which gets its header from DerAppendIntegerBytes.
  if (!tbs.serialDer.IsEmpty()) return writer.output.Append(tbs.serialDer);
  ByteBuffer number;
  TRY(AppendFromHex(number, tbs.serialHex.Text()));
  return DerAppendIntegerBytes(writer, number);
}

}  // namespace

Status EncodeTbsCertificate(const TbsCertificate& tbs, DerWriter& writer) {
  TRY(DerOpenConstructed(writer));
  TRY(DerOpenConstructed(writer, tag::Explicit(0)));
  TRY(DerAppendInteger(writer, tbs.version));
  TRY(DerCloseConstructed(writer));
  TRY(WriteSerial(tbs, writer));
  TRY(WriteAlgorithmIdentifier(tbs.signature, writer));
  // Copying the DER keeps the issuer byte for byte, whereas writing it from text could choose
  // other string types.
  TRY(tbs.issuerDer.IsEmpty() ? NameTextToDer(tbs.issuer.Text(), writer) : writer.output.Append(tbs.issuerDer));

  TRY(DerOpenConstructed(writer));
  TRY(EncodeAsn1Time(tbs.notBefore.Text(), writer));
  TRY(EncodeAsn1Time(tbs.notAfter.Text(), writer));
  TRY(DerCloseConstructed(writer));

  ByteBuffer publicKey;
  TRY(NameTextToDer(tbs.subject.Text(), writer));
  TRY(EncodeSubjectPublicKeyInfo(tbs.publicKey.key, publicKey));
  TRY(writer.output.Append(publicKey));

  // WriteExtensionList writes nothing for an empty list, so without this test an empty [3] would
  // remain, which X.509 does not allow.
  if (!tbs.extensions.IsEmpty()) {
    TRY(DerOpenConstructed(writer, tag::Explicit(3)));
    TRY(WriteExtensionList(writer, tbs.extensions));
    TRY(DerCloseConstructed(writer));
  }
  return DerCloseConstructed(writer);
}

Status X509Certificate::EncodeDer(DerWriter& writer) const {
  // The signature covers the exact bytes that were read, so they are not encoded anew. Changes to
  // the fields of such a certificate therefore do not show in the output.
  if (!der.IsEmpty()) return writer.output.Append(der);
  TRY(DerOpenConstructed(writer));
  TRY(EncodeTbsCertificate(tbs, writer));
  TRY(WriteAlgorithmIdentifier(signatureAlgorithm, writer));
  TRY(DerAppendBitString(writer, signature));
  return DerCloseConstructed(writer);
}

Status X509CertificateToPem(const X509Certificate& certificate, ByteBufferBase& text) {
  DerWriter writer;
  TRY(certificate.EncodeDer(writer));
  return PemEncodeToBuffer(writer.output, kCertificateLabel, text);
}

}  // namespace tamble
