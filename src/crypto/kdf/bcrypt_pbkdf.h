#pragma once

#include "framework/byte_buffer.h"

namespace tamble {

/// The 32-byte key and 16-byte IV of an OpenSSH private-key file, by bcrypt_pbkdf. Any `kdfName` but "bcrypt" succeeds
/// and leaves both alone. FIPS mode refuses it, and fewer than one round is kBadKdfParameter.
Status OpenSshBcryptKdf(std::string_view password, std::string_view kdfName, ByteView salt, int32_t rounds,
                        ByteBufferBase& key, ByteBufferBase& iv);

}  // namespace tamble
