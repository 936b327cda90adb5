#pragma once

#include "cert/der/algorithm_identifier.h"

namespace tamble {

/// KeyTransRecipientInfo (RFC 5652, 6.2.1). Version 0 names its certificate by issuer and serial number, and version 2
/// by key identifier.
struct CmsRecipientInfo {
  /// Sets both OAEP hashes to SHA-1.
  CmsRecipientInfo();

  int32_t version = 0;
  /// Without the zero byte that keeps the number positive.
  ByteBuffer serialNumber;
  ByteBuffer issuer;
  ByteBuffer keyIdentifier;
  AlgorithmIdentifier keyEncryptionAlgorithm;
  ByteBuffer encryptedKey;
  /// RSAES-OAEP-params (RFC 4055, 4.1).
  AlgorithmIdentifier oaepHash;
  AlgorithmIdentifier oaepMaskHash;
  ByteBuffer oaepLabel;
};

using CmsRecipientInfoList = ObjectArray<CmsRecipientInfo>;

/// Fills a fresh record, which is not to be used after a failure.
Status ReadRecipientInfo(ByteView element, CmsRecipientInfo& recipient);

}  // namespace tamble
