#pragma once

#include "cert/x509/x509_certificate.h"
#include "crypto/kdf/kdf_costs.h"

namespace tamble {

/// What a PKCS #12 file (RFC 7292) holds.
struct PfxContent {
  /// Fills a fresh record. kWrongPassword when something does not decrypt; what was read before a failure stays. The
  /// derivations spend `budget`, if there is one.
  Status Parse(ByteView der, std::string_view password, KdfBudget* budget = nullptr);

  /// The private key with the certificate's local key id. Without such a pair, the key at the certificate's own index,
  /// unless its id names another certificate; else null.
  const KeyStore* KeyOfCertificate(size_t index) const;

  int32_t version = 3;
  /// Both in the order of their bags, each with a list of local key ids in step: empty for a bag without one.
  X509CertificateList certificates;
  PackedStringList certificateKeyIds;
  ObjectArray<KeyEntry> keys;
  PackedStringList keyIds;

  /// The MAC is deliberately kept and not verified.
  ByteBuffer macAlgorithm;
  ByteBuffer mac;
  ByteBuffer macSalt;
  int32_t macIterations = 1;

  /// Which structure was malformed, after some failures.
  std::string_view errorText;
};

}  // namespace tamble
