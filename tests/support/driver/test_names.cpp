// No name resolves to ::1 on every machine, so the driver brings its own.

#include "net/socket_library.h"
#include "support/driver/driver.h"

namespace tamble::driver {
namespace {

int WSAAPI ResolveTestName(const char* name, const char* service, const addrinfo* hints, addrinfo** results) {
  const std::string_view text = name;
  if (!text.ends_with(".test")) return getaddrinfo(name, service, hints, results);
  const bool ipv6 = hints->ai_family == AF_INET6;
  if (text != "dual.test" && text != (ipv6 ? "ipv6.test" : "ipv4.test")) return WSAHOST_NOT_FOUND;
  return getaddrinfo(ipv6 ? "::1" : "127.0.0.1", service, hints, results);
}

}  // namespace

void InstallTestNames() { SocketLibrary::getaddrinfo = ResolveTestName; }

}  // namespace tamble::driver
