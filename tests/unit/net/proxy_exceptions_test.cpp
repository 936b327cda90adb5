#include "net/proxy_exceptions.h"

#include "support/test.h"

namespace tamble {
namespace {

TEST_CASE("proxy exceptions name hosts, patterns, ports and schemes") {
  const struct {
    std::string_view list, host;
    bool matches;
  } kCases[] = {
      {"", "", false},
      {" ; ;", "", false},
      {"x", "", true},
      {"x; A.B.c ;y", "a.b.C", true},
      {"b.c", "a.b.c", false},
      {"*.b.c", "a.b.c", true},
      {"*.b.c", "b.c", false},
      {"*.b.c", "a.b.c.evil", false},
      {"*.b.c", "a.b.c.b.c", false},
      {"*", "h", true},
      {"10.*", "10.1.2.3", true},
      {"10.*", "110.1.2.3", false},
      {"a**.c*z", "ab.cdz", true},
      {"a*x*", "abc", false},
      {"80", "h", true},
      {"8080", "h", false},
      {"80.1.2.3;80.*", "h", false},
      {"HTTP://", "h", true},
      {"https://;http", "h", false},
      {"<local>", "h", false},
  };
  for (const auto& row : kCases) {
    INFO(row.list, " against ", row.host);
    CHECK_EQ(ProxyExceptionMatch(row.list, row.host, 80, "http"), row.matches);
  }
}

}  // namespace
}  // namespace tamble
