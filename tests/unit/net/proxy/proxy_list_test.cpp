#include "net/proxy/proxy_list.h"

#include "support/test.h"

namespace tamble {
namespace {

std::string Show(ProxyAddress address) { return std::string(address.host) + " " + std::to_string(address.port); }

TEST_CASE("a scheme gets its own proxy, or the one for all") {
  const std::array<const char*, 3> cases[] = {
      // The list, then what http and https get.
      {"https=p2:8443;http=p1:8080", "p1 8080", "p2 8443"},
      {"ftp=f:21;;http=p1", "p1 0", " 0"},
      {"p3:3128;https=p2:1", "p3 3128", "p3 3128"},
      {"https://p2:2/; http://p1:1", "p1 1", "p2 2"},
      {"http=http://p1:1", "p1 1", " 0"},
      {"ftp://f:21;http=p1:1", " 0", " 0"},
      {"HTTP=p1:1;socks=s:1", " 0", " 0"},
      {":80", ":80 0", ":80 0"},
      {"", " 0", " 0"},
  };
  for (const auto& [list, http, https] : cases) {
    CHECK(Show(ChooseProxyForScheme(list, "http")) == http);
    CHECK(Show(ChooseProxyForScheme(list, "https")) == https);
  }
}

TEST_CASE("only the https and socks entries give a firewall") {
  const std::pair<const char*, const char*> cases[] = {
      {"socks=s:1080;https=p:8443", "1 p 8443"},
      {"http=p:80;socks=s:9", "3 s 9"},
      {"socks=s:x", "3 s 0"},
      {"https=p;socks=s:1080", "0  0"},
      {"https=p:", "0  0"},
      {"p:3128", "0  0"},
  };
  for (const auto& [list, expected] : cases) {
    const FirewallChoice choice = ChooseFirewall(list);
    CHECK(std::to_string(static_cast<int>(choice.type)) + " " + Show(choice.address) == expected);
  }
}

TEST_CASE("of a script's proxies the first counts") {
  CHECK(Show(ChooseFirstProxy("p:1;q:2")) == "p 1");
  CHECK(Show(ChooseFirstProxy("https://p:1")) == "p 1");
  CHECK(Show(ChooseFirstProxy("http://p;q:2")) == " 0");
}

}  // namespace
}  // namespace tamble
