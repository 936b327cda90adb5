#pragma once

// The type des-cbc-md5 (RFC 3961, 6.2). `data` is the confounder and the plaintext; see kerberos_crypto.h.

#include "auth/kerberos/enc_type.h"
#include "framework/byte_buffer.h"

namespace tamble {

Status DesStringToKey(ByteView password, ByteView salt, ByteBufferBase& key);

Status DesEncrypt(const EncTypeInfo& type, ByteView data, ByteView key, KeyUsage usage, ByteBufferBase& out);
/// The padding stays at the end of `data`.
Status DesDecrypt(const EncTypeInfo& type, ByteView cipher, ByteView key, KeyUsage usage, ByteBufferBase& data);

}  // namespace tamble
