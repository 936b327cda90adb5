#include "net/http2/http2_frames.h"

#include "support/test.h"

namespace tamble {
namespace {

/// Reads the frame, and checks that it is written as it came, or else as `written` says.
template <class Frame>
void RoundTrip(const char* hex, void (*check)(const Frame&), const char* written = nullptr) {
  const std::vector<uint8_t> wire = FromHex(hex);
  Frame frame;
  Component errors;
  REQUIRE_OK(frame.Read(wire, errors));
  check(frame);
  ByteBuffer out;
  REQUIRE_OK(frame.Write(out));
  CHECK_EQ(ToHex(out), ToHex(written != nullptr ? FromHex(written) : wire));
}

// The frames that a connection sends are checked with it, and the lengths that a type allows with what it receives.
TEST_CASE("HTTP/2 frames with padding, priorities and debug data are read and written") {
  RoundTrip<DataFrame>("000004 00 08 00000003 03 000000", [](const DataFrame& frame) {
    CHECK(frame.data.empty());
    CHECK_EQ(frame.streamId, 3);
  });
  RoundTrip<HeadersFrame>("000009 01 2c 00000001 02 00000005 10 88 0000", [](const HeadersFrame& frame) {
    CHECK_EQ(ToHex(frame.fragment), "88");
    CHECK_EQ(frame.streamDependency, 5);
  });
  RoundTrip<PriorityFrame>("000005 02 00 00000001 00000005 10",
                           [](const PriorityFrame& frame) { CHECK_EQ(frame.weight, 16); });
  RoundTrip<PushPromiseFrame>("000007 05 0c 00000001 01 00000002 82 00", [](const PushPromiseFrame& frame) {
    CHECK_EQ(frame.promisedStreamId, 2);
    CHECK_EQ(ToHex(frame.fragment), "82");
  });
  RoundTrip<GoAwayFrame>("00000a 07 00 00000000 00000003 00000020 6869", [](const GoAwayFrame& frame) {
    CHECK_EQ(frame.lastStreamId, 3);
    CHECK_EQ(Http2Frame::ErrorCodeName(frame.errorCode).Text(), "0x20 (INTERNAL_ERROR)");
    CHECK_EQ(AsText(frame.debugData), "hi");
  });
}

TEST_CASE("HTTP/2 frames are read without the reserved bit of their identifiers and increments") {
  RoundTrip<DataFrame>(
      "000001 00 01 80000003 61", [](const DataFrame& frame) { CHECK_EQ(frame.streamId, 3); },
      "000001 00 01 00000003 61");
  RoundTrip<PushPromiseFrame>(
      "000004 05 04 80000001 80000002", [](const PushPromiseFrame& frame) { CHECK_EQ(frame.promisedStreamId, 2); },
      "000004 05 04 00000001 00000002");
  RoundTrip<GoAwayFrame>(
      "000008 07 00 00000000 ffffffff 00000000",
      [](const GoAwayFrame& frame) { CHECK_EQ(frame.lastStreamId, 0x7fffffff); },
      "000008 07 00 00000000 7fffffff 00000000");
  RoundTrip<WindowUpdateFrame>(
      "000004 08 00 80000001 80000001", [](const WindowUpdateFrame& frame) { CHECK_EQ(frame.increment, 1); },
      "000004 08 00 00000001 00000001");
}

}  // namespace
}  // namespace tamble
