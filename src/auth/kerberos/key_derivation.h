#pragma once

// The keys that the AES types derive from a password or from another key. Each function replaces its output.

#include "auth/kerberos/enc_type.h"
#include "framework/byte_buffer.h"

namespace tamble {

/// What a derived key is for (RFC 3961, 5.3).
enum class KeyPurpose : uint8_t { kChecksum = 0x99, kEncryption = 0xAA, kIntegrity = 0x55 };

/// Stretches or shrinks a non-empty input to fill `out` (RFC 3961, 5.1).
void NFold(ByteView input, MutableByteView out);

/// Kc, Ke or Ki.
Status DeriveUsageKey(const EncTypeInfo& type, KeyUsage usage, KeyPurpose purpose, ByteView baseKey,
                      ByteBufferBase& out);

/// kUnsupportedEncType unless `s2kParams` is empty or a four-byte iteration count from 1 to 2^24.
Status AesStringToKey(const EncTypeInfo& type, ByteView password, ByteView salt, ByteView s2kParams,
                      ByteBufferBase& key);

}  // namespace tamble
