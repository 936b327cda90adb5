#include "net/http/cookie_list.h"

#include "crypto/random.h"
#include "net/http_status.h"

namespace tamble {
namespace {

bool IsIpAddress(std::string_view host) { return Contains(host, ':') || Trimmed(host, "0123456789.").empty(); }

bool HasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](uint8_t byte) { return (byte < ' ' && byte != '\t') || byte == 0x7F; });
}

size_t StoredLength(const Cookie& cookie) {
  return cookie.name.size() + cookie.value.size() + cookie.expires.size() + cookie.domain.size() + cookie.path.size();
}

/// The name and the value go into later requests as they are, where a line break would start another header.
bool MayServerSet(const Cookie& cookie) {
  if (StoredLength(cookie) > CookieList::kMaxCookieLength) return false;
  if (HasControl(cookie.name) || HasControl(cookie.value)) return false;
  return cookie.domain.empty() || DomainMatches(cookie.host, cookie.domain);
}

/// RFC 6265, 5.3, step 5, with the one rule of the public suffixes that needs no list of them: every name of one label,
/// such as "com", is one, also when it is written with the final dot of DNS. Such a Domain is refused unless it is the
/// server's own name, which keeps the cookie to it.
bool KeepsToHost(Cookie& cookie) {
  const std::string_view domain = Trimmed(cookie.domain, ".");
  if (cookie.domain.empty() || Contains(domain, '.')) return true;
  if (!EqualsIgnoreCase(domain, TrimmedBack(cookie.host, "."))) return false;
  cookie.domain = {};
  return true;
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

std::string_view CookieList::Stored::Owner() const {
  return domain.IsEmpty() ? host.Text() : TrimmedFront(domain.Text(), ".");
}

Status CookieList::CheckIndex(size_t index) const { return index < Count() ? kOk : kHttpInvalidCookieIndex; }

Cookie CookieList::At(size_t index) const {
  if (index >= Count()) return {};
  const Stored& at = *cookies[index];
  return {at.name.Text(), at.value.Text(), at.expires.Text(), at.domain.Text(),
          at.path.Text(), at.secure,       at.keep,           at.host.Text()};
}

Status CookieList::SetValue(size_t index, std::string_view value) {
  TRY(CheckIndex(index));
  return cookies[index]->value.AssignString(value);
}

Status CookieList::SetExpires(size_t index, std::string_view expires) {
  TRY(CheckIndex(index));
  return cookies[index]->expires.AssignString(expires);
}

Status CookieList::SetSecure(size_t index, bool secure) {
  TRY(CheckIndex(index));
  cookies[index]->secure = secure;
  return kOk;
}

Status CookieList::Index() {
  TRY(index.Reset(Count()));
  for (size_t position = 0; position < Count(); ++position) {
    const Stored& stored = *cookies[position];
    TRY(index.Add(Hash({stored.name.Text(), stored.domain.Text(), stored.path.Text()}), position));
  }
  return kOk;
}

/// Renews the oldest cookie that the new one replaces, as a walk through the list would find it, or appends it.
Status CookieList::Insert(const Cookie& cookie) {
  const uint64_t hash = Hash({cookie.name, cookie.domain, cookie.path});
  const auto replaced = [&](size_t position) { return cookies[position]->IsReplacedBy(cookie); };
  if (const std::optional<size_t> oldest = index.Find(hash, replaced)) {
    // Whoever sits between us and a server on plain http must not change what goes to it only over https.
    const bool isPlainOverSecure = cookies[*oldest]->secure && !cookie.host.empty() && !cookie.fromHttps;
    return isPlainOverSecure ? kOk : cookies[*oldest]->Renew(cookie);
  }

  auto added = MakeUnique<Stored>();
  if (!added) return kOutOfMemory;
  TRY(added->name.AssignString(cookie.name));
  TRY(added->domain.AssignString(cookie.domain));
  TRY(added->path.AssignString(cookie.path));
  added->keep = cookie.keep;
  TRY(added->Renew(cookie));
  TRY(cookies.Append(std::move(added)));
  const Status indexed = index.Add(hash, Count() - 1);
  if (indexed.Failed()) cookies.Truncate(Count() - 1);  // Unindexed, it could be stored twice.
  return indexed;
}

Status CookieList::AddAll(std::span<const Cookie> added) {
  if (seed == 0) TRY(FillRandom({reinterpret_cast<uint8_t*>(&seed), sizeof seed}));
  if (index.IsEmpty()) TRY(Index());
  for (Cookie cookie : added) {
    if (cookie.host.empty() || (KeepsToHost(cookie) && MayServerSet(cookie))) TRY(Insert(cookie));
  }
  return KeepNewest();
}

/// Counts each owner's cookies from the newest back, in one pass.
Status CookieList::KeepNewest() {
  if (Count() <= kMaxCookiesPerDomain) return kOk;
  // Each owner is counted at its newest cookie, the one position that `owners` holds for it.
  PositionIndex owners;
  Vector<uint32_t> counts;
  Vector<bool> drop;
  TRY(owners.Reset(Count()));
  TRY(counts.SetCount(Count()));
  TRY(drop.SetCount(Count()));
  size_t kept = 0;
  bool dropsAny = false;
  for (size_t position = Count(); position-- > 0;) {
    const std::string_view owner = cookies[position]->Owner();
    const uint64_t hash = Hash({owner});
    const auto ownedAlike = [&](size_t newest) { return EqualsIgnoreCase(cookies[newest]->Owner(), owner); };
    std::optional<size_t> newest = owners.Find(hash, ownedAlike);
    if (!newest) {
      newest = position;
      TRY(owners.Add(hash, position));
    }
    const uint32_t ownersCount = ++counts[*newest];
    drop[position] = ownersCount > kMaxCookiesPerDomain || kept == kMaxCookies;
    kept += drop[position] ? 0 : 1;
    dropsAny = dropsAny || drop[position];
  }
  return dropsAny ? Rebuild(drop) : kOk;
}

Status CookieList::Rebuild(const Vector<bool>& drop) {
  size_t kept = 0;
  for (size_t position = 0; position < Count(); ++position) {
    if (!drop[position]) std::swap(cookies[kept++], cookies[position]);
  }
  cookies.Truncate(kept);
  return Index();
}

void CookieList::RemoveUnkept() {
  Vector<bool> drop;
  if (drop.SetCount(Count()).Failed()) return Clear();
  for (size_t position = 0; position < Count(); ++position) drop[position] = !cookies[position]->keep;
  if (Rebuild(drop).Failed()) Clear();
}

void CookieList::Clear() {
  cookies.Clear();
  index.Clear();
}

Status CookieList::AppendHeaderValue(const UrlParts& url, ByteBufferBase& out) const {
  const size_t start = out.Length();
  std::string_view separator;
  for (const auto& cookie : cookies) {
    const size_t length = separator.size() + cookie->name.Length() + 1 + cookie->value.Length();
    if (!cookie->GoesTo(url) || out.Length() - start + length > kMaxHeaderValueLength) continue;
    TRY(out.AppendAll({separator, cookie->name, '=', cookie->value}));
    separator = "; ";
  }
  return kOk;
}

}  // namespace tamble
