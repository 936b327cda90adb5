#pragma once

#include "cert/der/der_writer.h"
#include "framework/object_array.h"

namespace tamble {

struct PssParameters;

/// An algorithm and its parameters (RFC 5280, 4.1.1.2).
struct AlgorithmIdentifier {
  Status CopyFrom(const AlgorithmIdentifier& other);

  /// Dotted text.
  ByteBuffer oid;
  /// The whole element; empty when there is none.
  ByteBuffer parameters;
  /// Set only for RSASSA-PSS.
  std::unique_ptr<PssParameters> pss;
};

using AlgorithmIdentifierList = ObjectArray<AlgorithmIdentifier>;

/// RSASSA-PSS-params (RFC 4055, 3.1). Of the algorithms in it only the identifiers are kept.
struct PssParameters {
  /// Sets the defaults: SHA-1, MGF1, 20 and 1.
  PssParameters();
  Status CopyFrom(const PssParameters& other);

  ByteBuffer hashOid;
  ByteBuffer maskGenerationOid;
  ByteBuffer maskGenerationHashOid;
  int32_t saltLength = 20;
  int32_t trailerField = 1;
};

Status ReadAlgorithmIdentifier(ByteView element, AlgorithmIdentifier& algorithm);

/// Fields that are absent keep their values; so do all when there are no bytes.
Status ReadPssParameters(ByteView element, PssParameters& pss);

/// With parameters, it writes the stored ones or else NULL.
Status WriteAlgorithmIdentifier(const AlgorithmIdentifier& algorithm, DerWriter& writer, bool withParameters = true);

/// SEQUENCE { oid, NULL }, or the identifier alone in a SEQUENCE.
Status WriteAlgorithmIdentifier(std::string_view oid, DerWriter& writer, bool withNull = true);

}  // namespace tamble
