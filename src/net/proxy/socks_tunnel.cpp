#include "net/proxy/socks_tunnel.h"

#include "framework/byte_reader.h"
#include "net/log_masking.h"

namespace tamble {
namespace {

constexpr char kSocks4 = 4;
constexpr char kSocks5 = 5;
constexpr char kLoginVersion = 1;
constexpr char kConnectCommand = 1;
constexpr char kReserved = 0;

/// Every reply has its verdict in the second byte.
constexpr size_t kVerdictIndex = 1;
constexpr size_t kShortReplyLength = 2;
/// The length of a reply whose address type tells none.
constexpr size_t kUntoldLength = 0;

/// A byte of the reply that has not come yet counts as 0: a SOCKS 5 reply then reads as success with an IPv4 address
/// until its bytes say otherwise. Socks5Tunnel::Read takes one byte at a time and asks for the length again, so each
/// byte that comes can only correct the guess.
uint8_t ByteOrZero(const ByteBufferBase& reply, size_t index) { return reply.ByteAt(index).value_or(0); }

constexpr size_t kSocks4ReplyLength = 8;
constexpr uint8_t kSocks4Granted = 90;
/// From the code that follows kSocks4Granted.
constexpr std::string_view kSocks4Refusals[] = {
    "firewall request rejected or failed",
    "firewall request rejected because identd is not available",
    "firewall request rejected because identd reports different user",
};

constexpr char kNoLogin = 0;
constexpr char kPasswordLogin = 2;
constexpr uint8_t kNoAcceptableMethod = 255;

constexpr size_t kAddressTypeIndex = 3;
constexpr char kIPv4Address = 1;
constexpr char kNameAddress = 3;
constexpr char kIPv6Address = 4;

constexpr uint8_t kSucceeded = 0;
/// From the code that follows kSucceeded.
constexpr std::string_view kSocks5Refusals[] = {
    "general SOCKS server failure", "connection not allowed by ruleset",
    "network unreachable",          "host unreachable",
    "connection refused",           "TTL expired",
    "command not supported",        "address type not supported",
};

ByteBuffer RefusalText(uint8_t code, uint8_t success, std::span<const std::string_view> texts) {
  ByteBuffer text;
  const auto index = static_cast<size_t>(code - success - 1);
  (index < texts.size() ? text.AssignString(texts[index]) : text.AssignAll({"unknown firewall error: ", code}))
      .Ignore();
  return text;
}

/// Moves bytes from `input` until `reply` has that length.
Status Collect(ByteView& input, size_t length, ByteBufferBase& reply) {
  const ByteView taken = input.first(std::min(length - reply.Length(), input.size()));
  input = input.subspan(taken.size());
  return reply.Append(taken);
}

std::array<uint8_t, 2> PortBytes(int32_t port) {
  std::array<uint8_t, 2> bytes{};
  StoreBE(static_cast<uint16_t>(port), bytes);
  return bytes;
}

char LengthByte(std::string_view text) { return static_cast<char>(text.size()); }

}  // namespace

// SOCKS 4.

Status Socks4Tunnel::MakeFirstRequest() {
  TunnelOwner::IPv4Bytes address = {0, 0, 0, 1};  // No host has this one; it says that a name follows.
  if (!sendsName && owner.ResolveRemoteHost(address).Failed()) return Fail({errors.ErrorText()});
  const TunnelTarget target = owner.Target();
  TRY(request.AssignAll({kSocks4, kConnectCommand, PortBytes(target.port), address, target.user, '\0'}));
  return sendsName ? request.AppendWithNul(AsBytes(target.host)) : kOk;
}

Status Socks4Tunnel::Read(ByteView& input) {
  TRY(Collect(input, kSocks4ReplyLength, reply));
  if (reply.Length() < kSocks4ReplyLength) return kOk;
  const uint8_t code = reply.View()[kVerdictIndex];
  open = code == kSocks4Granted;
  return open ? kOk : Fail({RefusalText(code, kSocks4Granted, kSocks4Refusals)});
}

// SOCKS 5.

Status Socks5Tunnel::MakeFirstRequest() {
  const TunnelTarget target = owner.Target();
  const std::string_view name = target.host.starts_with('*') ? target.host.substr(1) : "";
  if (std::max({name.size(), target.user.size(), target.password.size()}) > UINT8_MAX) {
    return Fail({"Firewall error. The RemoteHost, user or password is too long for SOCKS 5."});
  }
  offersLogin = !target.user.empty() && !target.password.empty();
  if (!offersLogin) return request.AssignAll({kSocks5, '\1', kNoLogin});
  return request.AssignAll({kSocks5, '\2', kNoLogin, kPasswordLogin});
}

Status Socks5Tunnel::MakeLogin() {
  awaited = Awaited::kLoginStatus;
  const TunnelTarget target = owner.Target();
  return request.AssignAll(
      {kLoginVersion, LengthByte(target.user), target.user, LengthByte(target.password), target.password});
}

Status Socks5Tunnel::AppendMasked(ByteView sent, ByteBufferBase& out) {
  ByteReader in(sent);
  uint8_t version = 0;
  ByteView user;
  if (in.ReadUInt8(version).Failed() || version != kLoginVersion || in.ReadVector8(user).Failed()) {
    return out.Append(sent);
  }
  return out.AppendAll({sent.first(in.Position()), kMask});  // The mask covers the password's length too.
}

Status Socks5Tunnel::MakeConnect() {
  awaited = Awaited::kConnectReply;
  const TunnelTarget target = owner.Target();
  if (target.host.starts_with('*')) {
    const std::string_view name = target.host.substr(1, UINT8_MAX);
    return request.AssignAll(
        {kSocks5, kConnectCommand, kReserved, kNameAddress, LengthByte(name), name, PortBytes(target.port)});
  }
  TunnelOwner::IPv4Bytes address{};
  if (owner.ResolveRemoteHost(address).Failed()) return Fail({errors.ErrorText()});
  return request.AssignAll({kSocks5, kConnectCommand, kReserved, kIPv4Address, address, PortBytes(target.port)});
}

size_t Socks5Tunnel::ReplyLength() const {
  constexpr size_t kWithoutAddress = 6;
  constexpr size_t kIPv4Length = 4;
  constexpr size_t kIPv6Length = 16;
  if (awaited != Awaited::kConnectReply || ByteOrZero(reply, kVerdictIndex) != kSucceeded) return kShortReplyLength;
  // A type that has not come is not yet an unknown one.
  if (reply.Length() <= kAddressTypeIndex) return kWithoutAddress + kIPv4Length;
  switch (reply.View()[kAddressTypeIndex]) {
    case kIPv4Address: return kWithoutAddress + kIPv4Length;
    case kIPv6Address: return kWithoutAddress + kIPv6Length;
    case kNameAddress: return kWithoutAddress + 1 + ByteOrZero(reply, kAddressTypeIndex + 1);
    default: return kUntoldLength;
  }
}

Status Socks5Tunnel::Read(ByteView& input) {
  // Any byte may tell more of the length.
  while (reply.Length() < ReplyLength()) {
    if (input.empty()) return kOk;
    TRY(Collect(input, reply.Length() + 1, reply));
  }
  // Where the reply ends, and the far end's bytes begin, cannot be known.
  if (ReplyLength() == kUntoldLength) return Fail({"Firewall error. The reply names an unknown address type."});
  const uint8_t verdict = std::exchange(reply, {}).View()[kVerdictIndex];
  if (awaited == Awaited::kMethod) return OnMethod(verdict);
  if (awaited == Awaited::kConnectReply) return OnConnectReply(verdict);
  return verdict == kSucceeded ? MakeConnect() : Fail({"firewall authentication failed: ", verdict});
}

Status Socks5Tunnel::OnMethod(uint8_t method) {
  switch (method) {
    case kNoLogin: return MakeConnect();
    case kPasswordLogin:
      if (offersLogin) return MakeLogin();
      break;  // Nobody asked for the login.
    case kNoAcceptableMethod: return Fail({"no acceptable firewall authentication methods"});
    default: break;
  }
  return Fail({"unknown firewall authentication method"});
}

Status Socks5Tunnel::OnConnectReply(uint8_t code) {
  open = code == kSucceeded;
  return open ? kOk : Fail({RefusalText(code, kSucceeded, kSocks5Refusals)});
}

}  // namespace tamble
