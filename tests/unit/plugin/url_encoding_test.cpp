#include "plugin/url_encoding.h"

#include <string>

#include "support/test.h"

namespace tamble {
namespace {

std::string Encoded(std::string_view text, uint32_t ansiCodePage) {
  ByteBuffer out;
  REQUIRE_OK(UrlEncodeText(text, ansiCodePage, out));
  return std::string(out.Text());
}

TEST_CASE("URLEncode takes text for Chinese only on a Chinese system, and only if it has that shape") {
  CHECK(Encoded("a \xD6\xD0\x81\x40", 936) == "a%20%E4%B8%AD%E4%B8%82");
  CHECK(Encoded("a \xD6\xD0\x81\x40", 1252) == "a%20%D6%D0%81%40");
  CHECK(Encoded("\xD6\xD0\xD6", 936) == "%D6%D0%D6");
  CHECK(Encoded("\xD6/", 936) == "%D6%2F");
  CHECK(Encoded("\x80z", 936) == "%80z");
}

}  // namespace
}  // namespace tamble
