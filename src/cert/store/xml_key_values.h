#pragma once

#include "cert/x509/x509_certificate.h"

namespace tamble {

/// Fills two empty lists from the RSAKeyValue, DSAKeyValue and X509Data elements of XML signatures (RFC 3275, 4.4),
/// wherever in the document they are. kBadKeyFile when there is none, and kXmlNoSuchChild when one lacks a part.
Status ReadXmlKeyValues(std::string_view text, X509CertificateList& certificates, KeyStoreList& keys);

}  // namespace tamble
