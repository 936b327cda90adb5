#include "tls/hello_messages.h"

#include "support/test.h"
#include "tls/record.h"

namespace tamble {
namespace {

const std::string kRandom(64, '7');

TEST_CASE("the leading ServerHello is found however the flight is cut into records") {
  const auto flight = FromHex("02 000031 0303" + kRandom + "00 c02f 00 0009 0010 0005 0003 02 6832" + "0b 000400 aabb");
  const size_t helloLength = 4 + 0x31;
  for (const size_t step : {size_t{1}, size_t{7}, flight.size()}) {
    ByteBuffer records;
    ByteBuffer storage;
    ByteBuffer protocol;
    ServerHelloMessage hello;
    for (size_t sent = 0; sent < flight.size(); sent += step) {
      CHECK(ReadLeadingServerHello(records, storage, hello) == (sent < helloLength ? kNotEnoughData : kOk));
      const ByteView piece = ByteView(flight).subspan(sent, std::min(step, flight.size() - sent));
      REQUIRE_OK(AppendRecord({ContentType::kHandshake, 0x0303, piece}, records));
    }
    records.DropLast();
    REQUIRE_OK(ReadLeadingServerHello(records, storage, hello));
    REQUIRE_OK(SelectedAlpn(hello, protocol));
    CHECK(protocol.Text() == "h2");
    CHECK(hello.cipherSuite == 0xC02F);
  }
}

TEST_CASE("other bytes are no ServerHello") {
  for (const char* hex : {"15 0303 0002 0228", "16 0303 0004 0e000000", "16 0303 0006 02 000002 0303", "48545450"}) {
    ByteBuffer storage;
    ServerHelloMessage hello;
    CHECK_MESSAGE(ReadLeadingServerHello(FromHex(hex), storage, hello) == kFailed, hex);
  }
}

TEST_CASE("a hello's extensions must fill their block, and the block the hello") {
  const std::pair<const char*, Status> tails[] = {
      {"", kOk},
      {"00", kNotEnoughData},
      {"0004 0017 0000", kOk},
      {"0005 0017 0000", kNotEnoughData},
      {"0004 0017 0001", kNotEnoughData},
      {"0004 0017 0000 00", kMalformedMessage},
  };
  for (const auto& [tail, expected] : tails) {
    ClientHelloMessage hello;
    ReceivedExtensions found;
    ExtensionFault fault;
    const std::string hex = "0303" + kRandom + "00 0002 002f 0100" + tail;
    CAPTURE(hex);
    const auto bytes = FromHex(hex);
    const Status read = ReadClientHello(bytes, hello);
    CHECK((read.Ok() ? ReadExtensionBlock(hello.extensions, fault, found) : read) == expected);
  }
}

}  // namespace
}  // namespace tamble
