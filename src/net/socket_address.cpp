#include "net/socket_address.h"

#include "net/socket_library.h"

namespace tamble {

SocketAddress::SocketAddress(AddressFamily family) { storage.v6.sin6_family = static_cast<uint16_t>(family); }

SocketAddress::SocketAddress(in_addr address) : SocketAddress(AddressFamily::kIPv4) { storage.v4.sin_addr = address; }

SocketAddress::SocketAddress(in6_addr address) : SocketAddress(AddressFamily::kIPv6) { storage.v6.sin6_addr = address; }

bool SocketAddress::IsUnspecified() const {
  const ByteView bytes = Bytes();
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t byte) { return byte == 0; });
}

ByteView SocketAddress::Bytes() const {
  if (IsIPv6()) return storage.v6.sin6_addr.s6_addr;
  return {reinterpret_cast<const uint8_t*>(&storage.v4.sin_addr), sizeof(in_addr)};
}

ByteBuffer SocketAddress::ToText() const {
  ByteBuffer text;  // Either form fits without allocating.
  if (!IsIPv6()) {
    const ByteView bytes = Bytes();
    text.AssignAll({bytes[0], '.', bytes[1], '.', bytes[2], '.', bytes[3]}).Ignore();
  } else {
    char numeric[INET6_ADDRSTRLEN] = "";
    SocketLibrary::getnameinfo(Native(), Size(), numeric, sizeof(numeric), nullptr, 0, NI_NUMERICHOST);
    text.AssignString(numeric).Ignore();
  }
  return text;
}

SocketAddress SocketAddress::WithPort(int32_t port) const {
  SocketAddress copy = *this;
  copy.storage.v6.sin6_port = htons(static_cast<uint16_t>(port));
  return copy;
}

}  // namespace tamble
