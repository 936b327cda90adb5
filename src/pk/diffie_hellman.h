#pragma once

// Finite-field Diffie-Hellman: our own arithmetic, or the platform's in FIPS mode. Checking the peer's value is the
// caller's task. A prime or private value of more than kMaxModulusBits is kBadKeySize.

#include "pk/big_int.h"

namespace tamble {

/// publicValue = generator^privateValue mod prime. The platform draws a private value of its own, which replaces the
/// caller's.
Status DhComputePublicValue(const BigInt& generator, const BigInt& prime, BigInt& publicValue, BigInt& privateValue);

Status DhComputeSharedSecret(const BigInt& peerValue, const BigInt& privateValue, const BigInt& prime, BigInt& secret);

}  // namespace tamble
