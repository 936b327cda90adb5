#pragma once

// PKCS #7 and CMS messages (RFC 5652), in DER or streamed BER. They are only taken apart: nothing is verified or
// decrypted. A record is not to be used after a failure.

#include "cert/cms/certificate_choice.h"
#include "cert/cms/recipient_info.h"
#include "cert/cms/signer_info.h"

namespace tamble {

/// RFC 5652, 5.1. Its CRLs are passed over.
struct CmsSignedData {
  int32_t version = 0;
  AlgorithmIdentifierList digestAlgorithms;
  /// Dotted text.
  ByteBuffer contentType;
  /// Empty when the signature is detached.
  ByteBuffer content;
  CmsCertificateChoiceList certificates;
  CmsSignerInfoList signerInfos;
};

/// RFC 5652, 6.1.
struct CmsEnvelopedData {
  int32_t version = 0;
  CmsRecipientInfoList recipientInfos;
  /// Both are dotted text.
  ByteBuffer contentType;
  ByteBuffer contentEncryptionAlgorithm;
  /// The content of the element, such as an IV.
  ByteBuffer algorithmParameters;
  ByteBuffer encryptedContent;
};

/// A ContentInfo (RFC 5652, 3).
struct Pkcs7Content {
  /// Takes Base64 text too. A type that has no record here is no failure.
  Status Parse(ByteView input);

  /// Dotted text.
  ByteBuffer contentType;
  /// The element inside the [0].
  ByteBuffer content;
  /// At most one is set.
  std::unique_ptr<CmsSignedData> signedData;
  std::unique_ptr<CmsEnvelopedData> envelopedData;
};

/// kDerBadElement for one that has neither a certificate set nor a CRL set.
Status ReadSignedData(ByteView element, CmsSignedData& signedData);
/// kDerBadElement for one that has originator information or unprotected attributes.
Status ReadEnvelopedData(ByteView element, CmsEnvelopedData& envelopedData);

}  // namespace tamble
