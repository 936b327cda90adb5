#pragma once

// The socket calls that only datagrams need. Every failure is a Windows Sockets code.

#include <optional>

#include "net/socket.h"

namespace tamble {

/// What is known of a received datagram besides its bytes.
struct DatagramInfo {
  size_t size = 0;
  SocketAddress source;
  /// The address that it was sent to.
  std::optional<SocketAddress> destination;
};

Status ReceiveDatagram(const Socket& socket, MutableByteView room, DatagramInfo& info);
/// Also learns the destination, from a socket on which AskForPacketInfo has been called.
Status ReceiveDatagramWithPacketInfo(const Socket& socket, MutableByteView room, DatagramInfo& info);
Status AskForPacketInfo(const Socket& socket, AddressFamily family);

Status SendDatagram(const Socket& socket, ByteView bytes, const SocketAddress& destination);
/// Over IPv4, from one of the machine's own addresses.
Status SendDatagramFrom(const Socket& socket, ByteView bytes, const SocketAddress& source, SocketAddress destination);

}  // namespace tamble
