#pragma once

#include "cert/x509/x509_certificate.h"

namespace tamble {

/// The serial number and the issuer are written from their DER when it is there; the subject always from its text.
Status EncodeTbsCertificate(const TbsCertificate& tbs, DerWriter& writer);

/// Replaces `text` with one "CERTIFICATE" block.
Status X509CertificateToPem(const X509Certificate& certificate, ByteBufferBase& text);

}  // namespace tamble
