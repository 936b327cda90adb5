#pragma once

#include "cert/der/algorithm_identifier.h"
#include "framework/packed_string_list.h"

namespace tamble {

/// RFC 5652, 5.3.
struct CmsAttribute {
  /// Dotted text.
  ByteBuffer oid;
  /// A content type as dotted text, a signing time in kCertificateTimeFormat, a message digest as its bytes, and any
  /// other value as a whole element.
  PackedStringList values;
};

using CmsAttributeList = ObjectArray<CmsAttribute>;

/// RFC 5652, 5.3. It names its certificate by issuer and serial number, or else by key identifier.
struct CmsSignerInfo {
  int32_t version = 0;
  ByteBuffer issuer;
  /// Without and with the zero byte that keeps the number positive.
  ByteBuffer serialNumber;
  ByteBuffer serialElement;
  ByteBuffer keyIdentifier;
  AlgorithmIdentifier digestAlgorithm;
  CmsAttributeList signedAttributes;
  /// The whole [0] element.
  ByteBuffer signedAttributesDer;
  AlgorithmIdentifier signatureAlgorithm;
  ByteBuffer signature;
  CmsAttributeList unsignedAttributes;
};

using CmsSignerInfoList = ObjectArray<CmsSignerInfo>;

// Both fill a fresh record, which is not to be used after a failure.

Status ReadPkcs9Attribute(ByteView element, CmsAttribute& attribute);
Status ReadSignerInfo(ByteView element, CmsSignerInfo& signer);

}  // namespace tamble
