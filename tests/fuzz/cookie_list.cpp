// The input is a host's name, then Set-Cookie values, one to a line, which that host sends on three answers in turn.
// However they read, the list keeps to its bounds, and what it sends back stays on one header line.

#include <cstdlib>

#include "net/http/cookie_list.h"

namespace {

using namespace tamble;

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const SplitText first = SplitAtChar(AsText({data, size}), '\n');
  // Without a host a cookie would be the caller's own, which the list takes as it comes.
  const std::string_view host = first.before.empty() ? "h.test" : first.before;
  UrlParts url;
  if (url.URLScheme.AssignString("https").Failed() || url.URLServer.AssignString(host).Failed()) return 0;

  Vector<Cookie> cookies;
  for (SplitText line{.after = first.after, .found = first.found}; line.found;) {
    line = SplitAtChar(line.after, '\n');
    Cookie cookie = ParseCookie(line.before);
    cookie.host = host;
    DomainMatches(host, cookie.domain);
    if (cookies.Append(cookie).Failed()) return 0;
  }

  CookieList list;
  for (int answer = 0; answer < 3; ++answer) {
    if (list.AddAll(cookies).Failed()) return 0;
    Check(list.Count() <= CookieList::kMaxCookies);
    ByteBuffer header;
    if (list.AppendHeaderValue(url, header).Failed()) return 0;
    Check(header.Length() <= CookieList::kMaxHeaderValueLength);
    Check(header.Text().find_first_of({"\r\n\0", 3}) == kNotFound);
    for (size_t index = 0; index < list.Count(); ++index) {
      const Cookie kept = list.At(index);
      Check(kept.name.size() + kept.value.size() <= CookieList::kMaxCookieLength);
    }
  }
  return 0;
}
