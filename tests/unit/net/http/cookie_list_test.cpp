#include "net/http/cookie_list.h"

#include <string>
#include <vector>

#include "net/http_status.h"
#include "support/test.h"

namespace tamble {
namespace {

void Receive(CookieList& list, std::string_view host, std::string_view header, bool overHttps = false) {
  Cookie cookie = ParseCookie(header);
  cookie.host = host;
  cookie.fromHttps = overHttps;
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

  // A top-level name is shared by servers that have nothing in common.
  Receive(list, "a.b.c", "tld=5; Domain=.C");
  Receive(list, "a.b.c", "tld=6; Domain=c");
  Receive(list, "Intranet", "local=7; Domain=.intranet");
  CHECK_EQ(SentTo(list, "http://x.c"), "");
  CHECK_EQ(SentTo(list, "http://a.b.c"), "own=1; wide=2");
  CHECK_EQ(SentTo(list, "http://intranet"), "local=7");
  CHECK_EQ(SentTo(list, "http://x.intranet"), "");

  // A name written with its final dot still has one label.
  Receive(list, "evil.c.", "tld=8; Domain=c.");
  Receive(list, "evil.c.", "tld=9; Domain=.C.");
  Receive(list, "intranet.", "local=10; Domain=intranet.");
  CHECK_EQ(SentTo(list, "http://x.c."), "");
  CHECK_EQ(SentTo(list, "http://intranet."), "local=10");
  CHECK_EQ(SentTo(list, "http://x.intranet."), "");
}

TEST_CASE("a server's cookie cannot add lines to a request") {
  CookieList list;
  for (const char* header : {"a=1\rX: y", "b\r\nX: y=2", "c=\x7F", "d=two \twords"}) Receive(list, "h", header);
  CHECK_EQ(SentTo(list, "h"), "d=two \twords");
}

TEST_CASE("an answer over plain http cannot overwrite a secure cookie") {
  CookieList list;
  Receive(list, "h", "sid=good; Secure", true);
  Receive(list, "h", "sid=planted");
  Receive(list, "H", "SID=planted; Secure");
  Receive(list, "h", "other=1");
  CHECK_EQ(SentTo(list, "https://h"), "sid=good; other=1");
  Receive(list, "h", "sid=renewed; Secure", true);
  Receive(list, "h", "other=2; Secure", true);
  Receive(list, "h", "sid=plain", true);
  CHECK_EQ(SentTo(list, "http://h"), "sid=plain");
  CHECK_EQ(SentTo(list, "https://h"), "sid=plain; other=2");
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

TEST_CASE("the list holds what a client must hold, and the oldest cookies make room") {
  CookieList list;
  const std::string name(10, 'n');
  Receive(list, "k", name + "=" + std::string(CookieList::kMaxCookieLength - 11, 'v'));
  Receive(list, "k", "long=" + std::string(CookieList::kMaxCookieLength, 'v'));
  CHECK_EQ(list.Count(), 1);

  // Host-only cookies count for their host, the others for their domain.
  const auto add = [&](std::string_view host, std::string_view attributes, int from, int to) {
    std::vector<std::string> texts;
    for (int i = from; i < to; ++i) texts.push_back("c" + std::to_string(i) + "=1" + std::string(attributes));
    std::vector<Cookie> cookies;
    for (const std::string& text : texts) {
      cookies.push_back(ParseCookie(text));
      cookies.back().host = host;
    }
    REQUIRE_OK(list.AddAll(cookies));
  };
  add("a.h.k", "", 0, 60);
  add("a.h.k", "; Domain=h.k", 0, 49);
  add("b.h.k", "; Domain=.H.k", 49, 52);
  CHECK_EQ(list.Count(), 1 + 50 + 50);
  CHECK_EQ(list.At(1).name, "c10");
  CHECK_EQ(list.At(51).name, "c2");
  CHECK_EQ(list.At(51).domain, "h.k");

  for (int host = 0; host < 60; ++host) add("x" + std::to_string(host), "", 0, 50);
  CHECK_EQ(list.Count(), CookieList::kMaxCookies);
  CHECK_EQ(list.At(0).host, "x0");
  CHECK_EQ(list.At(0).name, "c0");
  add("y", "", 0, 1);
  CHECK_EQ(list.Count(), CookieList::kMaxCookies);
  CHECK_EQ(list.At(0).name, "c1");
  // Renewing keeps a cookie in its place and adds nothing.
  add("x0", "", 1, 2);
  CHECK_EQ(list.At(0).name, "c1");
  CHECK_EQ(list.Count(), CookieList::kMaxCookies);
}

TEST_CASE("the Cookie header stays within the length of head that we take ourselves") {
  // Each domain above the host has a share of its own.
  CookieList list;
  for (const std::string domain : {"", "; Domain=a.b.c.d", "; Domain=b.c.d", "; Domain=c.d"}) {
    for (int i = 0; i < 50; ++i)
      Receive(list, "a.b.c.d", "c" + std::to_string(i) + "=" + std::string(4000, 'v') + domain);
  }
  ResolvedUrl url;
  REQUIRE_OK(ResolveURL("http://a.b.c.d/", {}, {}, url));
  ByteBuffer value;
  REQUIRE_OK(list.AppendHeaderValue(url, value));
  CHECK_LE(value.Length(), CookieList::kMaxHeaderValueLength);
  CHECK_GT(value.Length(), CookieList::kMaxHeaderValueLength - 4010);
}

}  // namespace
}  // namespace tamble
