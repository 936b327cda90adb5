#pragma once

#include "crypto/random.h"
#include "pk/big_int.h"

namespace tamble {

/// A positive number of exactly `bits` bits; kOutOfRange for none.
Status RandomBigNumber(BigInt& out, size_t bits, RandomSource& source);

/// A uniform number from 0 to `limit`, both included.
Status RandomUpTo(BigInt& out, const BigInt& limit, RandomSource& source);

/// A uniform private key or nonce: 1 <= scalar < order. Both are equally long.
Status RandomScalar(Limbs scalar, ConstLimbs order, RandomSource& source);

}  // namespace tamble
