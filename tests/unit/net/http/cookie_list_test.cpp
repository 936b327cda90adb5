#include "net/http/cookie_list.h"

#include "net/http/http_status.h"
#include "support/test.h"

namespace tamble {
namespace {

void Receive(CookieList& list, std::string_view host, std::string_view header) {
  Cookie cookie = ParseCookie(header);
  cookie.host = host;
  REQUIRE_OK(list.Add(cookie));
}

std::string SentTo(const CookieList& list, std::string_view text) {
  ResolvedUrl url;
  ByteBuffer value;
  REQUIRE_OK(ResolveURL(text, {}, {}, url));
  REQUIRE_OK(list.AppendHeaderValue(url, value));
  return std::string(value.Text());
}

TEST_CASE("a Set-Cookie value is split into its fields") {
  const std::pair<std::string_view, std::string_view> kCases[] = {
      {"a=1; Path=/; Secure; HttpOnly", "a|1|||/|1"},
      {"a=1;secure", "a|1||||1"},
      {"a", "a|||||0"},
      {"a=b=c;\t DOMAIN=.h; expires=Wed, 09 Jun 2021 10:18:14 GMT;", "a|b=c|Wed, 09 Jun 2021 10:18:14 GMT|.h||0"},
  };
  for (const auto& [header, expected] : kCases) {
    const Cookie c = ParseCookie(header);
    ByteBuffer text;
    CHECK_OK(text.AppendAll({c.name, '|', c.value, '|', c.expires, '|', c.domain, '|', c.path, '|', int{c.secure}}));
    CHECK_EQ(text.Text(), expected);
  }
}

TEST_CASE("a cookie goes only to its own host or domain") {
  CookieList list;
  Receive(list, "a.b.c", "own=1");
  Receive(list, "a.b.c", "wide=2; Domain=.B.c");
  Receive(list, "a.b.c", "safe=3; Secure");
  Receive(list, "evil", "wide=planted; Domain=.b.c");
  Receive(list, "evil", "own=planted");
  Receive(list, "1.2.3.4", "address=4; Domain=3.4");
  CHECK_EQ(SentTo(list, "http://A.b.c"), "own=1; wide=2");
  CHECK_EQ(SentTo(list, "https://a.b.c"), "own=1; wide=2; safe=3");
  CHECK_EQ(SentTo(list, "http://b.c"), "wide=2");
  CHECK_EQ(SentTo(list, "http://x.a.b.c"), "wide=2");
  CHECK_EQ(SentTo(list, "http://ab.c"), "");
  CHECK_EQ(SentTo(list, "http://evil"), "own=planted");
  CHECK_EQ(SentTo(list, "http://1.2.3.4"), "");
}

TEST_CASE("a server's cookie cannot add lines to a request") {
  CookieList list;
  for (const char* header : {"a=1\rX: y", "b\r\nX: y=2", "c=\x7F", "d=two \twords"}) Receive(list, "h", header);
  CHECK_EQ(SentTo(list, "h"), "d=two \twords");
}

TEST_CASE("a cookie is renewed in place, and only marked ones outlast a change of server") {
  CookieList list;
  REQUIRE_OK(list.Add({.name = "mine", .value = "0", .keep = true}));
  for (const char* header : {"a=1", "b=2", "A=3", "a=4; Path=/x"}) Receive(list, "h", header);
  CHECK_EQ(SentTo(list, "h"), "mine=0; a=3; b=2; a=4");

  list.RemoveUnkept();
  CHECK_OK(list.SetValue(0, "5"));
  CHECK_EQ(SentTo(list, "other"), "mine=5");
  CHECK_EQ(list.SetSecure(1, true), kHttpInvalidCookieIndex);
  CHECK(list.At(1).name.empty());
}

}  // namespace
}  // namespace tamble
