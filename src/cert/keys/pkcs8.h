#pragma once

// PKCS #8 keys in their wrappings: encryption, Base64 and PEM.

#include "cert/keys/key_store.h"
#include "crypto/kdf/kdf_costs.h"

namespace tamble {

/// EncryptedPrivateKeyInfo, under PBES1 or PBES2, to PrivateKeyInfo. Every failure is kBadKeyFormat, but for too many
/// iterations (kKdfCostTooHigh); a wrong password shows only when the result is decoded.
Status DecryptPkcs8PrivateKey(ByteBufferBase& out, ByteView der, std::string_view password,
                              KdfBudget* budget = nullptr);

struct PrivateKeyWrapping {
  bool base64 = false;
  bool encrypted = false;
  std::string_view password;
  KdfBudget* budget = nullptr;
};

Status ReadPrivateKeyInfo(KeyStore& key, ByteView bytes, const PrivateKeyWrapping& wrapping = {});

/// The "PRIVATE KEY" block of a PEM text, or without one its "PUBLIC KEY" block.
Status ReadPemKeyInfo(KeyStore& key, std::string_view text);

}  // namespace tamble
