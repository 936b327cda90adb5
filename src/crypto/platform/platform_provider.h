#pragma once

// What the portable code asks of Windows' cryptography. The host build's stand-in behaves like a system without it.

#include <string_view>

#include "crypto/algorithm_engine.h"
#include "framework/bytes.h"

namespace tamble {

/// Whether CNG, which came with Windows 6, is loaded.
bool HasPlatformHashes();
bool HasPlatformCiphers();

/// Whether CNG's CFB can feed back whole blocks, and not only single bytes.
bool CfbFullBlockSupported();

Status MakeCngHash(std::unique_ptr<AlgorithmEngine>& engine);
Status MakeCngHmac(std::unique_ptr<AlgorithmEngine>& engine);
Status MakeCngCipher(std::unique_ptr<AlgorithmEngine>& engine);

/// The platform's PBKDF2. `prfName` is "HMACSHA1", "HMACSHA384", "HMACSHA512" or "HMACMD5"; any other means SHA-256.
Status CngPbkdf2Derive(std::string_view prfName, ByteView password, ByteView salt, uint64_t iterations,
                       MutableByteView key);

}  // namespace tamble
