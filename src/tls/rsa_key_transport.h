#pragma once

// The key exchange in which the client encrypts the pre-master secret. An export suite may do so to a temporary key,
// which then stands in `tempRsaKey`; while that is empty, the certificate's key serves.

#include "tls/certificate_key.h"

namespace tamble {

/// Whether the suite is for export, and the certificate's key too long for that.
bool NeedsEphemeralRsa(const CipherSuite& suite, const CertificateKey& key);
Status MakeTempRsaKey(RsaKeyParts& key);

Status EncryptPreMaster(const RsaKeyParts& tempRsaKey, const Certificate& certificate, ByteView preMasterSecret,
                        ByteBuffer& out);

/// Overwrites `preMasterSecret` only if the padding, the length and the version inside are all right, and says whether
/// it did. It takes the same steps either way.
bool DecryptPreMaster(const RsaKeyParts& tempRsaKey, const Certificate& certificate, ByteView encrypted,
                      uint16_t helloVersion, MutableByteView preMasterSecret);

}  // namespace tamble
