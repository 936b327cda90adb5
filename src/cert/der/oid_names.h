#pragma once

// The names of object identifiers. Unless a comment says otherwise, a text that has no row is returned as it came.

#include "framework/byte_buffer.h"

namespace tamble {

/// The symbolic name of an algorithm, such as "RSA_SHA256RSA".
std::string_view OidToName(std::string_view oid);

/// From a name such as "SHA256", "sha-1" or "md5rsa", in either case.
std::string_view HashNameToOid(std::string_view name);

/// The hash that a signature algorithm uses, or that an identifier stands for: "SHA256".
std::string_view SignatureOidToHashName(std::string_view oid);

/// "RSA", "DSA", "IdEcPublicKey", "EdDSA" (X25519 and X448 included) or "Unknown".
std::string_view PublicKeyAlgorithmName(std::string_view oid);

/// The name of an attribute in the text of a distinguished name, such as "CN".
std::string_view AttributeOidToShortName(std::string_view oid);
/// The reverse, in either case and with blanks around. An unknown name comes back trimmed and in upper case.
Status ShortNameToAttributeOid(std::string_view name, ByteBufferBase& oid);

}  // namespace tamble
