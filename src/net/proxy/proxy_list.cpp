#include "net/proxy/proxy_list.h"

#include "framework/tokenizer.h"

namespace tamble {
namespace {

constexpr std::string_view kSchemeEnd = "://";

std::string_view WithoutHttpScheme(std::string_view text) {
  for (const std::string_view scheme : {"http://", "https://"}) {
    if (StartsWithIgnoreCase(text, scheme)) return text.substr(scheme.size());
  }
  return text;
}

ProxyAddress SplitAddress(std::string_view text) {
  const SplitText parts = SplitAtChar(WithoutHttpScheme(text), ':');
  return parts.before.empty() ? ProxyAddress{text} : ProxyAddress{parts.before, ParseInt(parts.after)};
}

std::optional<std::string_view> FindEntry(std::string_view list, std::string_view prefix) {
  for (Tokenizer entries(list, ";"); const auto entry = entries.Next();) {
    if (Trimmed(*entry).starts_with(prefix)) return Trimmed(*entry).substr(prefix.size());
  }
  return std::nullopt;
}

}  // namespace

FirewallChoice ChooseFirewall(std::string_view list) {
  const auto https = FindEntry(list, "https=");
  const std::string_view entry = https ? *https : FindEntry(list, "socks=").value_or("");
  if (SplitAtChar(WithoutHttpScheme(entry), ':').after.empty()) return {};
  return {https ? FirewallType::kHttp : FirewallType::kSocks5, SplitAddress(entry)};
}

ProxyAddress ChooseProxyForScheme(std::string_view list, std::string_view scheme) {
  std::string_view separator = "=";
  for (Tokenizer entries(list, ";"); const auto next = entries.Next();) {
    const std::string_view entry = Trimmed(*next);
    if (!Contains(entry, '=') && Contains(entry, kSchemeEnd)) {
      separator = kSchemeEnd;  // Deliberately for the rest of the list.
    } else if (!entry.empty() && (!Contains(entry, '=') || entry.starts_with('='))) {
      return SplitAddress(entry);
    }
    if (entry.starts_with(scheme) && entry.substr(scheme.size()).starts_with(separator)) {
      return SplitAddress(entry.substr(scheme.size() + separator.size()));
    }
  }
  return {};
}

ProxyAddress ChooseFirstProxy(std::string_view list) {
  const std::string_view entry = WithoutHttpScheme(Trimmed(SplitAtChar(list, ';').before));
  const size_t colon = entry.rfind(':');
  return colon == kNotFound ? ProxyAddress{} : ProxyAddress{entry.substr(0, colon), ParseInt(entry.substr(colon + 1))};
}

}  // namespace tamble
