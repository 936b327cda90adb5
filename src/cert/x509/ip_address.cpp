/*
 * Tells numeric hosts from names and turns address text into bytes. Text without a colon is read
 * by AppendIpv4; text with one goes to AppendIpv6, which reads the groups on each side of a "::"
 * and fills the gap with zeros. The helpers append as they read, so after a failure the output may
 * hold part of an address, and only the status counts.
 */
#include "cert/x509/ip_address.h"

namespace tamble {
namespace {

constexpr size_t kIpv6AddressSize = 16;

bool IsRunOf(std::string_view text, size_t longest, bool (&isMember)(char)) {
  return !text.empty() && text.size() <= longest && std::all_of(text.begin(), text.end(), isMember);
}

/// A leading zero would make the number octal to some readers.
bool IsOctet(std::string_view digits) {
  return IsRunOf(digits, 3, IsDigit) && (digits.size() == 1 || digits[0] != '0') && ParseInt(digits) <= UINT8_MAX;
}

Status AppendIpv4(std::string_view text, ByteBufferBase& address) {
  SplitText part{.after = text};
  for (size_t i = 0; i < kIpv4AddressSize; ++i) {
    part = SplitAtChar(part.after, '.');
    if (!IsOctet(part.before)) return kFailed;
    TRY(address.AppendByte(static_cast<uint8_t>(ParseInt(part.before))));
  }
  // A dot after the fourth number means more text, so "1.2.3.4." fails here; "1.2.3" has failed
  // above on an empty fourth part.
  return part.found ? kFailed : kOk;
}

/// Groups of hex digits with single colons between them; an IPv4 address may end the whole address.
Status AppendGroups(std::string_view text, bool endsAddress, ByteBufferBase& address) {
  // Empty text appends nothing and succeeds, since either side of "::" may be empty. After a colon
  // an empty group fails, as in "1:".
  for (SplitText group{.after = text, .found = !text.empty()}; group.found;) {
    group = SplitAtChar(group.after, ':');
    if (endsAddress && !group.found && Contains(group.before, '.')) return AppendIpv4(group.before, address);
    if (!IsRunOf(group.before, 4, IsHexDigit)) return kFailed;
    uint8_t bytes[2];
    StoreBE(ParseHex32(group.before), bytes);
    TRY(address.Append(bytes));
  }
  return kOk;
}

Status AppendIpv6(std::string_view text, ByteBufferBase& address) {
  const size_t gap = text.find("::");
  TRY(AppendGroups(text.substr(0, gap), gap == kNotFound, address));
  if (gap == kNotFound) return address.Length() == kIpv6AddressSize ? kOk : kFailed;

  ByteBuffer tail;
  TRY(AppendGroups(text.substr(gap + 2), true, tail));
  // The "::" must stand for at least one group: "1::2" has 2 + 2 bytes and gets 12 zeros between
  // them, while eight groups beside it fail.
  if (address.Length() + tail.Length() >= kIpv6AddressSize) return kFailed;
  TRY(address.ResizeZeroed(kIpv6AddressSize - tail.Length()));
  return address.Append(tail);
}

}  // namespace

bool IsNumericHost(std::string_view host) {
  if (Contains(host, ':')) return false;
  if (host.ends_with('.')) host.remove_suffix(1);
  // Without a dot, rfind gives npos, and adding 1 wraps to 0, so the whole host is the label.
  const std::string_view label = host.substr(host.rfind('.') + 1);
  // The system reads a bare "0x" as 0 too.
  if (label.starts_with("0x") || label.starts_with("0X")) {
    return std::all_of(label.begin() + 2, label.end(), IsHexDigit);
  }
  return ConsistsOf(label, IsDigit);
}

bool IsIpv4Address(std::string_view text) {
  ByteBuffer address;
  return !Contains(text, ':') && AppendIpv4(text, address).Ok();
}

Status ParseIpLiteral(std::string_view text, ByteBufferBase& address) {
  address.Clear();
  if (!Contains(text, ':')) return AppendIpv4(text, address);
  if (text.starts_with('[') && text.ends_with(']')) text = text.substr(1, text.size() - 2);
  return AppendIpv6(SplitAtChar(text, '%').before, address);
}

}  // namespace tamble
