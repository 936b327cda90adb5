#pragma once

// The type rc4-hmac (RFC 4757). `data` is the confounder and the plaintext; see kerberos_crypto.h.

#include "auth/kerberos/enc_type.h"
#include "framework/byte_buffer.h"

namespace tamble {

/// The password is UTF-16LE.
Status Rc4StringToKey(ByteView password, ByteBufferBase& key);

Status Rc4HmacEncrypt(const EncTypeInfo& type, ByteView data, ByteView key, KeyUsage usage, ByteBufferBase& out);
Status Rc4HmacDecrypt(const EncTypeInfo& type, ByteView cipher, ByteView key, KeyUsage usage, ByteBufferBase& data);

}  // namespace tamble
