#pragma once

// Private keys as the PRIVATEKEYBLOBs of CryptoAPI. Both writers append, and give kNotOfferedByProvider for a number
// that does not fit its field.

#include "pk/dsa_key_parts.h"
#include "pk/rsa_key_parts.h"

namespace tamble {

/// "RSA2", for key exchange.
Status RsaKeyPartsToCryptoApiBlob(const RsaKeyParts& parts, ByteBuffer& out);
/// "DSS4", without a seed.
Status DsaKeyPartsToCryptoApiBlob(const DsaKeyParts& parts, ByteBuffer& out);

}  // namespace tamble
