#include "net/datagram_io.h"

#include <mswsock.h>

namespace tamble {
namespace {

/// A control message of WSASendMsg or WSARecvMsg.
template <class Content>
struct ControlMessage {
  WSACMSGHDR header;
  Content content;
};

template <class Pointer>
Status GetExtension(const Socket& socket, GUID id, Pointer& function) {
  DWORD size = 0;
  return SocketResult(WSAIoctl(socket.Handle(), SIO_GET_EXTENSION_FUNCTION_POINTER, &id, sizeof(id), &function,
                               sizeof(function), &size, nullptr, nullptr));
}

WSABUF BufferOver(const void* data, size_t size) {
  return {static_cast<ULONG>(size), const_cast<char*>(static_cast<const char*>(data))};
}

/// The address in the first control message, if that is packet information.
std::optional<SocketAddress> ReadPacketInfo(const WSABUF& control) {
  static_assert(IP_PKTINFO == IPV6_PKTINFO);
  if (control.len < sizeof(ControlMessage<IN_PKTINFO>)) return std::nullopt;
  ControlMessage<IN6_PKTINFO> v6;
  ControlMessage<IN_PKTINFO> v4;
  std::memcpy(&v6, control.buf, sizeof(v6));
  std::memcpy(&v4, control.buf, sizeof(v4));
  if (v4.header.cmsg_type != IP_PKTINFO) return std::nullopt;
  return v4.header.cmsg_level == IPPROTO_IPV6 ? SocketAddress(v6.content.ipi6_addr)
                                              : SocketAddress(v4.content.ipi_addr);
}

}  // namespace

Status ReceiveDatagram(const Socket& socket, MutableByteView room, DatagramInfo& info) {
  int addressSize = SocketAddress::kCapacity;
  const int size = recvfrom(socket.Handle(), reinterpret_cast<char*>(room.data()), static_cast<int>(room.size()), 0,
                            info.source.Native(), &addressSize);
  TRY(SocketResult(size));
  info.size = static_cast<size_t>(size);
  return kOk;
}

Status ReceiveDatagramWithPacketInfo(const Socket& socket, MutableByteView room, DatagramInfo& info) {
  LPFN_WSARECVMSG receive = nullptr;
  TRY(GetExtension(socket, WSAID_WSARECVMSG, receive));

  alignas(WSACMSGHDR) char control[1024] = {};
  WSABUF data = BufferOver(room.data(), room.size());
  WSAMSG message{info.source.Native(), SocketAddress::kCapacity, &data, 1, BufferOver(control, sizeof(control)), 0};
  DWORD size = 0;
  TRY(SocketResult(receive(socket.Handle(), &message, &size, nullptr, nullptr)));
  info.size = size;
  info.destination = ReadPacketInfo(message.Control);
  return kOk;
}

Status AskForPacketInfo(const Socket& socket, AddressFamily family) {
  return family == AddressFamily::kIPv6 ? socket.SetOption(IPPROTO_IPV6, IPV6_PKTINFO, true)
                                        : socket.SetOption(IPPROTO_IP, IP_PKTINFO, true);
}

Status SendDatagram(const Socket& socket, ByteView bytes, const SocketAddress& destination) {
  return SocketResult(sendto(socket.Handle(), AsText(bytes).data(), static_cast<int>(bytes.size()), 0,
                             destination.Native(), destination.Size()));
}

Status SendDatagramFrom(const Socket& socket, ByteView bytes, const SocketAddress& source, SocketAddress destination) {
  LPFN_WSASENDMSG send = nullptr;
  TRY(GetExtension(socket, WSAID_WSASENDMSG, send));

  ControlMessage<IN_PKTINFO> control{.header = {sizeof(control), IPPROTO_IP, IP_PKTINFO}};
  std::memcpy(&control.content.ipi_addr, source.Bytes().data(), sizeof(in_addr));
  WSABUF data = BufferOver(bytes.data(), bytes.size());
  WSAMSG message{destination.Native(), destination.Size(), &data, 1, BufferOver(&control, sizeof(control)), 0};
  DWORD size = 0;
  return SocketResult(send(socket.Handle(), &message, 0, &size, nullptr, nullptr));
}

}  // namespace tamble
