#include "net/resolver.h"

#include <cstring>

#include "cert/x509/ip_address.h"
#include "net/net_status.h"
#include "net/socket_library.h"

namespace tamble {

// The system reads "010" as octal and "127.1" as 127.0.0.1, where the name matcher would not.
Status CheckNumericHost(std::string_view text) {
  return IsNumericHost(text) && !IsIpv4Address(text) ? kInvalidAddress : kOk;
}

namespace {

/// The system reads up to the first NUL, which would make it resolve another name.
Status Terminate(std::string_view text, ByteBuffer& name) {
  return Contains(text, '\0') ? kHostNotFound : name.AssignString(text);
}

bool ParseIPv4(std::string_view text, in_addr& address) {
  ByteBuffer bytes;
  if (Contains(text, ':') || ParseIpLiteral(text, bytes).Failed()) return false;
  std::memcpy(&address, bytes.Data(), sizeof(address));
  return true;
}

/// What getaddrinfo gave. A system without it gives kFailed's number, which is ours and not a Windows Sockets code.
Status AddressInfoStatus(int result) { return result == kFailed.Code() ? kFailed : Status(result); }

Status Resolve(std::string_view text, AddressFamily family, int socketType, SocketAddress& out) {
  out = SocketAddress(family);
  if (text.empty()) return kOk;
  TRY(CheckNumericHost(text));

  ByteBuffer name;
  TRY(Terminate(text, name));
  const addrinfo hints{.ai_family = static_cast<int>(family), .ai_socktype = socketType};
  addrinfo* results = nullptr;
  TRY(AddressInfoStatus(SocketLibrary::getaddrinfo(name.CString(), nullptr, &hints, &results)));
  if (results != nullptr && results->ai_addr != nullptr) {
    std::memcpy(out.Native(), results->ai_addr, std::min<size_t>(results->ai_addrlen, out.Size()));
  }
  SocketLibrary::freeaddrinfo(results);
  return kOk;
}

Status GetHostByName(std::string_view text, SocketAddress& out) {
  TRY(CheckNumericHost(text));
  ByteBuffer name;
  TRY(Terminate(text, name));
  const hostent* host = gethostbyname(name.CString());
  if (host == nullptr) return LastSocketError();
  if (host->h_addr_list[0] == nullptr) return kHostNotFound;
  in_addr address;
  std::memcpy(&address, host->h_addr_list[0], sizeof(address));
  out = SocketAddress(address);
  return kOk;
}

}  // namespace

Status ResolveIPv6(std::string_view text, SocketAddress& out, int socketType) {
  const SplitText parts = SplitAtChar(text, '%');
  TRY(Resolve(parts.before, AddressFamily::kIPv6, socketType, out));
  if (const int32_t scope = ParseInt(parts.after); scope != 0) out.SetScope(static_cast<uint32_t>(scope));
  return kOk;
}

Status ResolveIPv4(std::string_view text, SocketAddress& out, int socketType) {
  return Resolve(text, AddressFamily::kIPv4, socketType, out);
}

Status LookUpIPv4(std::string_view text, SocketAddress& out, bool useGetAddrInfo, int socketType) {
  out = SocketAddress(AddressFamily::kIPv4);
  if (text.empty()) return kOk;
  CancelBlockingCall();
  if (in_addr literal; ParseIPv4(text, literal)) {
    out = SocketAddress(literal);
    return kOk;
  }
  const Status status = useGetAddrInfo ? ResolveIPv4(text, out, socketType) : GetHostByName(text, out);
  return status == kWinsockNotInitialised ? kOk : status;
}

bool IsIPv4Literal(std::string_view text) {
  in_addr address;
  return ParseIPv4(text, address);
}

bool LooksLikeIPv6Literal(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return IsHexDigit(c) || c == ':' || c == '%'; });
}

}  // namespace tamble
