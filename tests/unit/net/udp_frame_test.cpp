#include "net/udp_frame.h"

#include "support/test.h"

namespace tamble {
namespace {

TEST_CASE("udp frame: headers and checksums") {
  const FrameEndpoint source{{2, 0, 0, 0, 0, 1}, 0xC0000201, 1234};
  const FrameEndpoint destination{{2, 0, 0, 0, 0, 2}, 0xC0000202, 88};
  ByteStream frame;
  REQUIRE_OK(BuildUdpFrame(source, destination, AsBytes("abc"), frame));
  CHECK(ToHex(frame.View()) == ToHex(FromHex("020000000002 020000000001 0800"
                                             "4500 001f 6aa9 0000 8011 4c21 c0000201 c0000202"
                                             "04d2 0058 000b b247 616263")));

  // These bytes make the checksum 0, which must go out as all ones.
  REQUIRE_OK(BuildUdpFrame(source, destination, FromHex("76ac"), frame));
  CHECK(ToHex(frame.DataFrom(40)) == "ffff76ac");
}

}  // namespace
}  // namespace tamble
