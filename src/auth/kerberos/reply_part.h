#pragma once

#include "auth/kerberos/kerberos_der.h"
#include "auth/kerberos/kerberos_log.h"
#include "framework/hex.h"

namespace tamble {

/// Logs and decrypts the encrypted part of an AS-REP, a TGS-REP or an AP-REP.
inline Status DecryptReplyPart(ByteView cipher, const EncryptionKey& key, KeyUsage usage, ByteBufferBase& plaintext,
                               KerberosLog& log, Component& errors) {
  ByteBuffer digits;
  TRY(AppendHex(digits, cipher));
  log.LogVerbose({"cipher: ", digits});
  return KerberosDecrypt(key.type, cipher, key.bytes, usage, plaintext, errors);
}

}  // namespace tamble
