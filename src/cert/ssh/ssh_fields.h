#pragma once

// What the SSH key formats share: keys as rows of length-prefixed strings (RFC 4251, 5). Numbers keep the zero byte
// that makes them positive. A missing field is kNotEnoughData, and an unknown name is kBadKeyFile.

#include "cert/keys/key_store.h"
#include "crypto/cipher_engine.h"
#include "framework/byte_reader.h"

namespace tamble {

using KeyFields = std::initializer_list<ByteBufferBase*>;

Status ReadSshString(ByteReader& in, std::string_view& text);
/// One string for each field. An empty one counts as missing.
Status ReadSshFields(ByteReader& in, KeyFields fields);

/// Sets the key's type, and the curve of an EdDSA key, from a name such as "ssh-rsa".
Status ReadSshKeyType(ByteReader& in, KeyStore& key);
/// "nistp256", "nistp384" or "nistp521", in either case.
Status ReadSshCurve(ByteReader& in, EcKeyParts& parts);
/// What follows the type in a public key blob (RFC 4253, 6.6; RFC 5656, 3.1; RFC 8709, 4).
Status ReadSshPublicFields(ByteReader& in, KeyStore& key);

/// AES in place, with the padding left on.
Status DecryptSshBlob(CipherMode mode, ByteView key, ByteView iv, ByteBufferBase& blob);

/// kBadKeyFile for any failure but a lack of memory.
inline Status AsKeyFileStatus(Status status) { return status.Ok() || status == kOutOfMemory ? status : kBadKeyFile; }

}  // namespace tamble
