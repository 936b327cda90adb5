#pragma once

#include "framework/byte_buffer.h"
#include "net/winsock.h"

namespace tamble {

enum class AddressFamily : uint16_t { kIPv4 = AF_INET, kIPv6 = AF_INET6 };

/// An IPv4 or IPv6 address with a port, in the form that Windows Sockets takes.
class SocketAddress {
 public:
  /// The unspecified address of that family ("0.0.0.0" or "::") with port 0.
  explicit SocketAddress(AddressFamily family);
  SocketAddress() : SocketAddress(AddressFamily::kIPv4) {}
  explicit SocketAddress(in_addr address);
  explicit SocketAddress(in6_addr address);

  AddressFamily Family() const { return static_cast<AddressFamily>(storage.v6.sin6_family); }
  bool IsIPv6() const { return Family() == AddressFamily::kIPv6; }
  bool IsUnspecified() const;

  /// The 4 or 16 bytes of the address, in network order.
  ByteView Bytes() const;
  /// Dotted IPv4 or numeric IPv6, without the port.
  ByteBuffer ToText() const;

  uint16_t Port() const { return ntohs(storage.v6.sin6_port); }
  SocketAddress WithPort(int32_t port) const;
  void SetScope(uint32_t id) { storage.v6.sin6_scope_id = id; }

  const sockaddr* Native() const { return reinterpret_cast<const sockaddr*>(&storage); }
  int Size() const { return IsIPv6() ? sizeof(storage.v6) : sizeof(storage.v4); }
  /// For the system to fill, with at most kCapacity bytes.
  sockaddr* Native() { return reinterpret_cast<sockaddr*>(&storage); }
  static constexpr int kCapacity = sizeof(sockaddr_in6);

 private:
  // Both forms begin with the family and the port.
  union {
    sockaddr_in6 v6;
    sockaddr_in v4;
  } storage{};
};

/// What is known of one host: an address of either family, unspecified until it has been resolved.
struct HostAddresses {
  SocketAddress& Of(AddressFamily family) { return family == AddressFamily::kIPv6 ? v6 : v4; }

  SocketAddress v4{AddressFamily::kIPv4};
  SocketAddress v6{AddressFamily::kIPv6};
};

}  // namespace tamble
