#pragma once

// Keys made for SSH, one file for each reader. Whatever is wrong with the bytes or the password is kBadKeyFile. Each
// fills a fresh key, which is not to be used after a failure.

#include "cert/keys/key_store.h"
#include "crypto/kdf/kdf_costs.h"

namespace tamble {

/// A binary blob, or a line of a type name, the blob in Base64 and perhaps a comment.
Status ReadSshPublicKey(ByteView bytes, KeyStore& key);

/// The body of a "SSH2 ENCRYPTED PRIVATE KEY" block, binary or in Base64.
Status ReadSshComPrivateKey(KeyStore& key, ByteView bytes, std::string_view password);

/// The first key in the body of an "OPENSSH PRIVATE KEY" block. FIPS mode refuses an encrypted one, and more bcrypt
/// rounds than kMostBcryptRounds, or than `budget` has left, are kKdfCostTooHigh. A public key that is not the private
/// one's is kBadKeyFile. An EdDSA key gets the attribute "Comment".
Status ReadOpenSshPrivateKey(KeyStore& key, ByteView bytes, std::string_view password, KdfBudget* budget = nullptr);

}  // namespace tamble
