#pragma once

#include "cert/x509/x509_certificate.h"

namespace tamble {

/// Replaces `out` with a PKCS #12 file of the certificate and, unless `key` is empty, its private key. Each encryption
/// is a PKCS #12 scheme or a cipher of PBES2, by its identifier; any other is kStoreNotOpened.
Status WritePfx(const X509Certificate& certificate, std::string_view password, const KeyStore& key,
                std::string_view keyEncryptionOid, std::string_view certificateEncryptionOid, ByteBufferBase& out);

}  // namespace tamble
