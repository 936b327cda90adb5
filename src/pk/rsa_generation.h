#pragma once

#include "crypto/random.h"
#include "pk/rsa_key_parts.h"

namespace tamble {

/// A key of exactly `bits` bits, an even number, with e = 65537 and p > q. A failure leaves `parts` alone.
Status GenerateRsaParts(int32_t bits, RandomSource& source, RsaKeyParts& parts);

}  // namespace tamble
