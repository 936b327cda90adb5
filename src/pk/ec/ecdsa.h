#pragma once

// ECDSA (FIPS 186-4, 6). A key without the curve or the numbers that an operation needs is kInvalidEcKey.

#include "pk/ec/ec_key_parts.h"

namespace tamble {

/// `out` becomes r | s, each as long as the order.
Status EcdsaSign(const EcKeyParts& key, ByteView hash, ByteBufferBase& out);

/// Takes DER, or else two halves. No signature is valid under a public point that is not on the curve.
Status EcdsaVerify(const EcKeyParts& key, ByteView hash, ByteView signature, bool& valid);

}  // namespace tamble
