#include "net/log_masking.h"

#include "support/test.h"

namespace tamble {
namespace {

TEST_CASE("header lines are logged without credentials") {
  const std::pair<std::string_view, std::string_view> kCases[] = {
      {"GET / HTTP/1.1\r\nAuthorization: Basic dTpw\r\nHost: h\r\n\r\n",
       "GET / HTTP/1.1\r\nAuthorization: Basic ******\r\nHost: h\r\n\r\n"},
      {"proxy-authorization:Bearer x\nA: b", "proxy-authorization:******\nA: b"},
      {"Authorization: Digest a=1,\r\n\tb=2\r\nA: b", "Authorization: Digest ******\r\nA: b"},
      {"Authorization: ", "Authorization: "},
      {"Location: http://u:p@ss@h:81/a:b@c", "Location: http://u:******@h:81/a:b@c"},
      {"Referer: http://h:81/a@b", "Referer: http://h:81/a@b"},
  };
  for (const auto& [lines, expected] : kCases) {
    ByteBuffer masked;
    CHECK_OK(AppendMaskedHeaders(lines, masked));
    CHECK_EQ(masked.Text(), expected);
  }
}

TEST_CASE("a firewall's bytes are made printable") {
  ByteBuffer text;
  CHECK_OK(AppendPrintable(FromHex("05 00 61 0d 0a fe"), text));
  CHECK_EQ(text.Text(), "0x50x0a\r\n0xfe");
}

}  // namespace
}  // namespace tamble
