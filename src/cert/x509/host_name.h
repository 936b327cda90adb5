#pragma once

// Whether a certificate's names cover a host (RFC 6125, 6.4). The names are read from their DER, never from display
// text. A name that is malformed or holds a NUL matches nothing, and an IP address never matches a pattern. A host's
// final dot is not compared, and a host written as a number is an address only in the dotted form of IsIpv4Address.

#include "framework/bytes.h"

namespace tamble {

/// Compares without regard to ASCII case. A "*" that is the pattern's whole first label, with at least two labels
/// after it, stands for exactly one label; a pattern with any other "*" matches nothing.
bool MatchWildcard(std::string_view host, std::string_view pattern);

/// Against the first common name of a Name: a second one is never consulted.
bool MatchHostToCommonName(ByteView name, std::string_view host);

/// Against the dNSName entries of a GeneralNames, or for an IP address the iPAddress entries.
bool MatchHostToSubjectAltNames(ByteView generalNames, std::string_view host);

/// The whole rule: the alternative names, which may be absent, and the common name only if none of them is a dNSName.
bool MatchHostToNames(ByteView subject, ByteView generalNames, std::string_view host);

}  // namespace tamble
