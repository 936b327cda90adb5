#pragma once

#include "crypto/algorithm.h"
#include "framework/bytes.h"
#include "framework/status.h"

namespace tamble {

/// Fills `key`, of at most 29 digests, by PBKDF2 (RFC 8018, 5.2). Fewer than one iteration is kBadKdfParameter.
/// In FIPS mode the platform does the work, and the salt needs 16 bytes.
Status Pbkdf2(EngineId hmacId, ByteView password, ByteView salt, int32_t iterations, MutableByteView key);

}  // namespace tamble
