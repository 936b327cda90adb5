#pragma once

// The operations of RFC 3961 for any encryption type. Each replaces its output, and leaves the text of a failure in
// `errors`: kUnsupportedEncType for the type, kKerberosInvalid for a key of the wrong size.

#include "auth/kerberos/enc_type.h"
#include "auth/kerberos/kerberos_status.h"
#include "framework/component.h"

namespace tamble {

/// The password is UTF-16LE for rc4-hmac, and UTF-8 for the others.
Status StringToKey(EncType type, ByteView password, ByteView salt, ByteView s2kParams, ByteBufferBase& key,
                   Component& errors);
Status RandomKey(EncType type, ByteBufferBase& key, Component& errors);

Status KerberosEncrypt(EncType type, ByteView plaintext, ByteView key, KeyUsage usage, ByteBufferBase& cipher,
                       Component& errors);
/// kKerberosIntegrity, with `plaintext` untouched, for anything that this key and usage did not encrypt.
Status KerberosDecrypt(EncType type, ByteView cipher, ByteView key, KeyUsage usage, ByteBufferBase& plaintext,
                       Component& errors);

struct Checksum {
  int32_t type = 0;
  ByteBuffer value;
};

/// Only the checksums of the AES types are keyed; an unknown type has an empty one. A usage below 1 is kTgsChecksum.
Status KerberosChecksum(EncType type, KeyUsage usage, ByteView key, ByteView data, Checksum& checksum,
                        Component& errors);

// The refusals of the functions above, for callers that work in pieces.

Status CheckEncType(EncType type, Component& errors);
Status CheckKey(EncType type, ByteView key, Component& errors);
Status RefuseCipherText(Component& errors);

}  // namespace tamble
