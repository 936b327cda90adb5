#include "net/proxy_exceptions.h"

#include <charconv>

#include "framework/text.h"

namespace tamble {
namespace {

constexpr std::string_view kSchemeEnd = "://";

bool NamesScheme(std::string_view entry, std::string_view scheme) {
  if (scheme.ends_with(kSchemeEnd)) scheme.remove_suffix(kSchemeEnd.size());
  if (scheme.empty() || !entry.ends_with(kSchemeEnd)) return false;
  return EqualsIgnoreCase(entry.substr(0, entry.size() - kSchemeEnd.size()), scheme);
}

bool NamesPort(std::string_view entry, int32_t port) {
  int32_t number = 0;
  return port > 0 && std::from_chars(entry.begin(), entry.end(), number).ptr == entry.end() && number == port;
}

/// The text behind a "*" is matched where it first occurs; no later occurrence is tried.
bool NamesHost(std::string_view pattern, std::string_view host) {
  SplitText part = SplitAtChar(pattern, '*');
  while (part.found) {
    if (!StartsWithIgnoreCase(host, part.before)) return false;
    host.remove_prefix(part.before.size());
    part = SplitAtChar(TrimmedFront(part.after, "*"), '*');
    if (part.before.empty()) return true;
    host = TextFrom(host, FindTextIgnoreCase(host, part.before));
  }
  return EqualsIgnoreCase(host, part.before);
}

}  // namespace

bool ProxyExceptionMatch(std::string_view list, std::string_view host, int32_t port, std::string_view scheme) {
  while (!list.empty()) {
    const SplitText next = SplitAtChar(list, ';');
    list = next.after;
    const std::string_view entry = Trimmed(next.before);
    if (entry.empty()) continue;
    if (NamesScheme(entry, Trimmed(scheme)) || NamesPort(entry, port)) return true;
    if (host.empty() || NamesHost(entry, Trimmed(host))) return true;
  }
  return false;
}

}  // namespace tamble
