#include "net/http/cookie_list.h"

#include "net/http/http_status.h"

namespace tamble {
namespace {

bool IsIpAddress(std::string_view host) { return Contains(host, ':') || Trimmed(host, "0123456789.").empty(); }

bool HasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](uint8_t byte) { return (byte < ' ' && byte != '\t') || byte == 0x7F; });
}

/// The name and the value go into later requests as they are, where a line break would start another header.
bool MayServerSet(const Cookie& cookie) {
  if (HasControl(cookie.name) || HasControl(cookie.value)) return false;
  return cookie.domain.empty() || DomainMatches(cookie.host, cookie.domain);
}

}  // namespace

Cookie ParseCookie(std::string_view setCookieValue) {
  const SplitText pair = SplitAtChar(setCookieValue, '=');
  SplitText rest = SplitAtChar(pair.after, ';');
  Cookie cookie{.name = pair.before, .value = rest.before};
  while (rest.found) {
    rest = SplitAtChar(TrimmedFront(rest.after, " \t"), ';');
    const auto [name, value, hasValue] = SplitAtChar(rest.before, '=');
    if (EqualsIgnoreCase(name, "Expires")) cookie.expires = value;
    if (EqualsIgnoreCase(name, "Domain")) cookie.domain = value;
    if (EqualsIgnoreCase(name, "Path")) cookie.path = value;
    if (EqualsIgnoreCase(name, "Secure")) cookie.secure = true;
  }
  return cookie;
}

bool DomainMatches(std::string_view host, std::string_view domain) {
  if (domain.starts_with('.')) domain.remove_prefix(1);
  if (domain.empty() || !EndsWithIgnoreCase(host, domain)) return false;
  const std::string_view subdomain = host.substr(0, host.size() - domain.size());
  return subdomain.empty() || (subdomain.ends_with('.') && !IsIpAddress(host));
}

bool CookieList::Stored::IsReplacedBy(const Cookie& cookie) const {
  // Without a domain, a cookie belongs to its host, and another host must not overwrite it.
  const bool sameOwner =
      !domain.IsEmpty() || host.IsEmpty() || cookie.host.empty() || host.EqualsIgnoreCase(cookie.host);
  return sameOwner && name.EqualsIgnoreCase(cookie.name) && domain.EqualsIgnoreCase(cookie.domain) &&
         path.EqualsIgnoreCase(cookie.path);
}

bool CookieList::Stored::GoesTo(const UrlParts& url) const {
  if (secure && !url.IsHttps()) return false;
  if (!domain.IsEmpty()) return DomainMatches(url.URLServer.Text(), domain.Text());
  return host.IsEmpty() || host.EqualsIgnoreCase(url.URLServer.Text());
}

Status CookieList::Stored::Renew(const Cookie& cookie) {
  TRY(host.AssignString(cookie.host));
  secure = cookie.secure;
  TRY(expires.AssignString(cookie.expires));
  return value.AssignString(cookie.value);
}

Status CookieList::CheckIndex(size_t index) const { return index < Count() ? kOk : kHttpInvalidCookieIndex; }

Cookie CookieList::At(size_t index) const {
  const Stored* at = cookies.At(index);
  if (at == nullptr) return {};
  return {at->name.Text(), at->value.Text(), at->expires.Text(), at->domain.Text(),
          at->path.Text(), at->secure,       at->keep,           at->host.Text()};
}

Status CookieList::SetValue(size_t index, std::string_view value) {
  TRY(CheckIndex(index));
  return cookies[index].value.AssignString(value);
}

Status CookieList::SetExpires(size_t index, std::string_view expires) {
  TRY(CheckIndex(index));
  return cookies[index].expires.AssignString(expires);
}

Status CookieList::SetSecure(size_t index, bool secure) {
  TRY(CheckIndex(index));
  cookies[index].secure = secure;
  return kOk;
}

Status CookieList::Add(const Cookie& cookie) {
  if (!cookie.host.empty() && !MayServerSet(cookie)) return kOk;
  for (Stored& stored : cookies) {
    if (stored.IsReplacedBy(cookie)) return stored.Renew(cookie);
  }
  auto added = MakeUnique<Stored>();
  if (!added) return kOutOfMemory;
  TRY(added->name.AssignString(cookie.name));
  TRY(added->domain.AssignString(cookie.domain));
  TRY(added->path.AssignString(cookie.path));
  added->keep = cookie.keep;
  TRY(added->Renew(cookie));
  return cookies.Append(std::move(added));
}

void CookieList::RemoveUnkept() {
  for (size_t i = Count(); i-- > 0;) {
    if (!cookies[i].keep) cookies.RemoveAt(i);
  }
}

Status CookieList::AppendHeaderValue(const UrlParts& url, ByteBufferBase& out) const {
  std::string_view separator;
  for (const Stored& cookie : cookies) {
    if (!cookie.GoesTo(url)) continue;
    TRY(out.AppendAll({separator, cookie.name, '=', cookie.value}));
    separator = "; ";
  }
  return kOk;
}

}  // namespace tamble
