#pragma once

// What a built chain may vouch for. Building chose each issuer for being a CA that signed; what each certificate asks
// of those below it is judged here, once for both of our verifiers, whatever part of the chain Windows added.

#include "cert/verify/verify_status.h"
#include "cert/x509/x509_certificate.h"

namespace tamble {

/// RSA and DSA keys shorter than this are refused anywhere in a chain, as Windows has refused them since 2012.
inline constexpr size_t kShortestChainKeyBits = 1024;

/// Judges the first `length` certificates of `chain`, which runs from the leaf up to a trusted one, from that one down
/// (RFC 5280, 6.1): each has no critical extension that we do not follow, an RSA or DSA key of at least
/// kShortestChainKeyBits, an extended key usage (if any) that allows `purpose` (an identifier such as
/// oid::kServerAuth), and its path length kept; and each name below a CA lies within the CA's name constraints (see
/// PermitsNames). kUntrustedRoot, kKeyTooShort, kWrongUsage or kNameNotPermitted for the first fault, with `text`
/// saying what it is.
Status JudgeChain(const X509CertificateList& chain, size_t length, std::string_view purpose, ByteBufferBase& text);

}  // namespace tamble
