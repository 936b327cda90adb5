#pragma once

// Name resolution, on the caller's thread. An empty text, or a failure, gives the unspecified address. A failure is a
// Windows Sockets code, or kFailed where the system has no getaddrinfo.

#include "net/socket_address.h"

namespace tamble {

/// Through getaddrinfo. A "%" in an IPv6 text is followed by the decimal scope id.
Status ResolveIPv6(std::string_view text, SocketAddress& out, int socketType = 0);
Status ResolveIPv4(std::string_view text, SocketAddress& out, int socketType = 0);

/// Takes a literal as it is and looks a name up through getaddrinfo or gethostbyname. While Windows Sockets is not
/// running it succeeds with the unspecified address, so that a component can be set up all the same.
Status LookUpIPv4(std::string_view text, SocketAddress& out, bool useGetAddrInfo = false, int socketType = 0);

bool IsIPv4Literal(std::string_view text);
/// Deliberately loose: it holds for "12345" and for the empty text.
bool LooksLikeIPv6Literal(std::string_view text);

}  // namespace tamble
