#pragma once

// The encryption and the MAC of PKCS #12 files: PBES2 with HMAC-SHA256, or the schemes of RFC 7292, appendix C.

#include "cert/der/der_writer.h"
#include "crypto/kdf/kdf_costs.h"

namespace tamble {

struct PbeParameters {
  ByteBuffer oid;
  /// For PBES2, the whole parameters element.
  ByteView salt;
  int32_t iterations = 0;
  /// The load's, which decrypting spends the iterations of.
  KdfBudget* budget = nullptr;
};

/// Replaces `out` with one SEQUENCE, perhaps followed by padding; anything else is taken for kWrongPassword.
/// kStoreNotOpened for an algorithm that we do not have.
Status DecryptPkcs12Content(const PbeParameters& parameters, std::string_view password, ByteView input,
                            ByteBufferBase& out);

/// Appends an AlgorithmIdentifier and then the ciphertext, under `tag`. `oid` is a PKCS #12 scheme, or a cipher of
/// PBES2; else kStoreNotOpened.
Status AppendEncryptedPkcs12Content(DerWriter& writer, std::string_view oid, std::string_view password, ByteView input,
                                    uint8_t tag);

/// HMAC-SHA1 under a key derived in one iteration.
Status ComputePkcs12Mac(std::string_view password, ByteView salt, ByteView data, ByteBufferBase& mac);

}  // namespace tamble
