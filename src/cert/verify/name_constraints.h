#pragma once

// The names that a CA may certify below it (RFC 5280, 4.2.1.10), critical or not.

#include "cert/x509/x509_certificate.h"

namespace tamble {

/// Whether every name of `certificate` lies within the permitted subtrees of the CA's name constraints, where they
/// name that form, and outside the excluded ones. Its names are the subject, each subjectAltName entry, a mail address
/// in the subject and, on a leaf whose alternative names hold none of that form, a common name that is spelt as a host
/// or an address, as host matching consults it. Subtrees of dNSName, iPAddress and directoryName are applied; a name
/// of any other form that a subtree names is refused, as is anything malformed. Without the extension, anything goes.
bool PermitsNames(const X509Certificate& ca, const X509Certificate& certificate, bool isLeaf);

}  // namespace tamble
