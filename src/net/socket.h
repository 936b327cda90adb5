#pragma once

#include "net/socket_address.h"

namespace tamble {

/// Owns one socket. Every failure is a Windows Sockets code.
class Socket {
 public:
  Socket() = default;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() { Close().Ignore(); }

  /// `type` is SOCK_STREAM or SOCK_DGRAM.
  Status Open(AddressFamily family, int type);
  Status Close();
  bool IsOpen() const { return handle != INVALID_SOCKET; }
  SOCKET Handle() const { return handle; }

  Status Bind(const SocketAddress& address) const;
  /// kWouldBlock means that the attempt is under way.
  Status Connect(const SocketAddress& address) const;
  Status GetLocalAddress(SocketAddress& out) const;
  Status GetPeerAddress(SocketAddress& out) const;

  /// Either may move fewer bytes than were offered. Receiving none is the end of the stream.
  Status Send(ByteView bytes, size_t& count) const;
  Status Receive(MutableByteView room, size_t& count) const;

  /// Succeeds without a socket: its owner applies every option again when it opens one.
  template <class Value>
  Status SetOption(int level, int name, const Value& value) const {
    if (!IsOpen()) return kOk;
    return SocketResult(setsockopt(handle, level, name, reinterpret_cast<const char*>(&value), sizeof(value)));
  }
  Status SetOption(int level, int name, bool on) const { return SetOption(level, name, int{on}); }
  Status GetOption(int level, int name, int& value) const;

 private:
  SOCKET handle = INVALID_SOCKET;
};

}  // namespace tamble
