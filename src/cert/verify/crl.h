#pragma once

#include "cert/der/algorithm_identifier.h"
#include "framework/packed_string_list.h"

namespace tamble {

/// A decoded certificate revocation list (RFC 5280, 5.1), without its extensions. Nothing about it has been verified.
/// Times are written as a GeneralizedTime is: "20300101120000Z".
struct CrlRecord {
  int32_t version = 0;
  AlgorithmIdentifier signatureAlgorithm;
  ByteBuffer issuer;
  ByteBuffer thisUpdate;
  /// Empty when it is absent.
  ByteBuffer nextUpdate;
  /// In lower-case hex. The two lists are in step.
  PackedStringList revokedSerials;
  PackedStringList revocationDates;
  ByteBuffer tbsDer;
  ByteBuffer signature;
};

/// Fills a fresh record.
Status ReadCrl(ByteView der, CrlRecord& crl);

/// Whether two texts of hex digits are the same unsigned number. An empty one equals only another.
bool SerialHexEqual(std::string_view a, std::string_view b);

}  // namespace tamble
