#include "net/socket.h"

#include <climits>

namespace tamble {
namespace {

int CallSize(size_t size) { return static_cast<int>(std::min<size_t>(size, INT_MAX)); }

Status Transferred(int result, size_t& count) {
  count = static_cast<size_t>(std::max(result, 0));
  return SocketResult(result);
}

}  // namespace

Status Socket::Open(AddressFamily family, int type) {
  Close().Ignore();
  handle = ::socket(static_cast<int>(family), type, 0);
  return IsOpen() ? kOk : LastSocketError();
}

Status Socket::Close() {
  if (!IsOpen()) return kOk;
  Status status = SocketResult(closesocket(handle));
  if (status == kWouldBlock) {
    // A non-blocking socket cannot wait out its linger time, and stays open. Let the system finish in the background.
    SetOption(SOL_SOCKET, SO_LINGER, linger{}).Ignore();
    status = SocketResult(closesocket(handle));
  }
  handle = INVALID_SOCKET;
  return status;
}

Status Socket::Bind(const SocketAddress& address) const {
  return SocketResult(bind(handle, address.Native(), address.Size()));
}

Status Socket::Connect(const SocketAddress& address) const {
  return SocketResult(connect(handle, address.Native(), address.Size()));
}

Status Socket::GetLocalAddress(SocketAddress& out) const {
  int size = SocketAddress::kCapacity;
  return SocketResult(getsockname(handle, out.Native(), &size));
}

Status Socket::GetPeerAddress(SocketAddress& out) const {
  int size = SocketAddress::kCapacity;
  return SocketResult(getpeername(handle, out.Native(), &size));
}

Status Socket::Send(ByteView bytes, size_t& count) const {
  return Transferred(send(handle, AsText(bytes).data(), CallSize(bytes.size()), 0), count);
}

Status Socket::Receive(MutableByteView room, size_t& count) const {
  return Transferred(recv(handle, reinterpret_cast<char*>(room.data()), CallSize(room.size()), 0), count);
}

Status Socket::GetOption(int level, int name, int& value) const {
  value = 0;  // Some options fill only one byte.
  int size = sizeof(value);
  return SocketResult(getsockopt(handle, level, name, reinterpret_cast<char*>(&value), &size));
}

}  // namespace tamble
