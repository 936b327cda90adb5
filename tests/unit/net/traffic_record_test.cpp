#include "net/traffic_record.h"

#include "support/test.h"

namespace tamble {
namespace {

using namespace std::string_view_literals;

TEST_CASE("received bytes are recorded so that Expect sends exactly them") {
  const std::pair<std::string_view, std::string> kCases[] = {
      {"", "send -nonewline \"\""},
      {"a\r\n\r\n", "send -nonewline \"a\r\n\r\n\""},
      {"[exec $x] \"\\", R"(send -nonewline "\[exec \$x\] \"\\")"},
      {"z{\0\xFF\t"sv, R"(send -nonewline "z\173\000\377\011")"},
      {"a\r\nb\r", R"(send -binary "a\015\012b\015")"},
      {"\n\r\n", R"(send -binary "\012\015\012")"},
  };
  for (const auto& row : kCases) {
    TrafficRecord record;
    record.SetRecordToString("ON");
    CHECK_OK(record.Add(TrafficDirection::kReceived, AsBytes(row.first)));
    record.SetRecordToString("true");  // Only "on" is on.
    CHECK_OK(record.Add(TrafficDirection::kReceived, AsBytes("more")));
    CHECK(record.RecordedText() == "\r\n" + row.second + "\r\n");
  }
}

}  // namespace
}  // namespace tamble
