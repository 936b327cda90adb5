#include "net/url.h"

#include "support/test.h"

namespace tamble {
namespace {

using namespace std::string_view_literals;

constexpr UrlOptions kRedirect{.relative = true};

ResolvedUrl Resolve(std::string_view text, const UrlParts& base = {}, UrlOptions options = {}) {
  ResolvedUrl url;
  REQUIRE_OK(ResolveURL(text, base, options, url));
  return url;
}

/// "scheme host port path", then the user part.
std::string Describe(const ResolvedUrl& url) {
  ByteBuffer text;
  REQUIRE_OK(text.AppendAll({url.URLScheme, ' ', url.URLServer, ' ', url.URLPort, ' ', url.URLPath}));
  if (url.HasUserPart()) REQUIRE_OK(text.AppendAll({' ', url.user, '|', url.password}));
  return std::string(text.Text());
}

struct Case {
  std::string_view text, expected;
};

void CheckCases(std::string_view base, UrlOptions options, std::initializer_list<Case> cases) {
  for (const Case& row : cases) {
    INFO(row.text);
    CHECK_EQ(Describe(Resolve(row.text, Resolve(base), options)), row.expected);
  }
}

TEST_CASE("a URL is split into its parts") {
  CheckCases("https://old:8443/x", {},
             {
                 {"http://h", "http h 80 /"},
                 {"HTTPS://h/a/b?c=d", "HTTPS h 443 /a/b?c=d"},
                 {"h/x", "http h 80 /x"},
                 {"h/x:y", "http h 80 /x:y"},
                 {"host:81", "host 81 80 /"},
                 {"/x", "http old 80 /x"},
                 {"http://h:/", "http h 80 /"},
                 {"http://h:4294967376/", "http h 2147483647 /"},
                 {"http://h?a=/b", "http h 80 /?a=/b"},
                 {"http://u:p@h:81/@", "http h 81 /@ u|p"},
                 {"http://u@m.org:p:@q@h", "http h 80 / u@m.org|p:@q"},
                 {"http://[::1]:81/", "http ::1 81 /"},
                 {"http://a#@b/", "http a 80 /"},
                 {"http://h/a?b#c", "http h 80 /a?b"},
                 {"http://h/a b\r\nX: \x7f\0%41\xe4"sv, "http h 80 /a%20b%0D%0AX:%20%7F%00%41\xe4"},
             });
}

TEST_CASE("a Location is resolved against the current URL") {
  CheckCases("https://h:8443/a/b?q=/r", kRedirect,
             {
                 {"/c", "https h 8443 /c"},
                 {"c", "https h 8443 /a/c"},
                 {"./c", "https h 8443 /a/c"},
                 {"../c", "https h 8443 /a/../c"},
                 {"?z", "https h 8443 /a/b?z"},
                 {"#top", "https h 8443 /a/b?q=/r"},
                 {"login?next=http://o/", "https h 8443 /a/login?next=http://o/"},
                 {"//other/x", "https other 443 /x"},
                 {"http://other", "http other 80 /"},
                 {"http:c", "http h 80 /c"},
             });
}

TEST_CASE("path and query are percent-encoded on request") {
  CheckCases("", {.encodePath = true, .encodeQuery = true},
             {
                 {"h/a b?x=1/2", "http h 80 /a%20b?x=1%2F2"},
                 {"h/%=#~?&=?#", "http h 80 /%25%3D%23%7E?&=%3F%23"},
                 {"h/a?", "http h 80 /a"},
             });
  CheckCases("", {.encodePath = true}, {{"h/a#b?x=1/2 #c", "http h 80 /a%23b?x=1/2%20"}});
}

TEST_CASE("an absolute URL is written without user part, default port and zone") {
  for (const Case row : {Case{"https://u:p@h:443/a#b", "https://h/a"},
                         {"http://h:443", "http://h:443/"},
                         {"http://[fe80::1%3]:81/", "http://[fe80::1]:81/"}}) {
    ByteBuffer text;
    CHECK_OK(Resolve(row.text).AppendAbsoluteUrl(text));
    CHECK_EQ(text.Text(), row.expected);
  }
}

TEST_CASE("credentials follow only to the same origin and to its upgrade") {
  const auto shares = [](std::string_view from, std::string_view to) {
    return Resolve(to).SharesCredentialsWith(Resolve(from));
  };
  CHECK(shares("http://h:81/a", "HTTP://H:81/b"));
  CHECK(shares("http://h", "https://h"));
  CHECK_FALSE(shares("http://h", "http://h:81"));
  CHECK_FALSE(shares("http://h", "https://other"));
  CHECK_FALSE(shares("http://h:81", "https://h"));
  CHECK_FALSE(shares("https://h", "http://h:443"));
}

}  // namespace
}  // namespace tamble
