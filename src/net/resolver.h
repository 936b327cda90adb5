#pragma once

// Name resolution, on the caller's thread. An empty text, or a failure, gives the unspecified address. A failure is a
// Windows Sockets code, kFailed where the system has no getaddrinfo, or kInvalidAddress for a host written as a
// number in any form but four decimal numbers from 0 to 255 without leading zeros: the name matcher of certificates
// reads the same texts in the same way (see IsNumericHost).

#include "net/socket_address.h"

namespace tamble {

/// Through getaddrinfo. A "%" in an IPv6 text is followed by the decimal scope id.
Status ResolveIPv6(std::string_view text, SocketAddress& out, int socketType = 0);
Status ResolveIPv4(std::string_view text, SocketAddress& out, int socketType = 0);

/// Takes a literal as it is and looks a name up through getaddrinfo or gethostbyname. While Windows Sockets is not
/// running it succeeds with the unspecified address, so that a component can be set up all the same.
Status LookUpIPv4(std::string_view text, SocketAddress& out, bool useGetAddrInfo = false, int socketType = 0);

/// kInvalidAddress for a number in another form than that of IsIPv4Literal.
Status CheckNumericHost(std::string_view text);
bool IsIPv4Literal(std::string_view text);
/// Deliberately loose: it holds for "12345" and for the empty text.
bool LooksLikeIPv6Literal(std::string_view text);

}  // namespace tamble
