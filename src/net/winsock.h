#pragma once

// The Windows Sockets headers, in the order that they need.

#include "framework/platform/windows.h"

#include <mstcpip.h>
#include <ws2tcpip.h>

#include "net/net_status.h"

namespace tamble {

/// The failure of the thread's last Windows Sockets call.
inline Status LastSocketError() { return Status(WSAGetLastError()); }

/// The outcome of a call that returns SOCKET_ERROR when it fails.
inline Status SocketResult(int result) { return result == SOCKET_ERROR ? LastSocketError() : kOk; }

}  // namespace tamble
