#pragma once

#include <array>

#include "framework/byte_stream.h"

namespace tamble {

using MacAddress = std::array<uint8_t, 6>;

/// One end of a datagram, at all three layers. The address is a number: 127.0.0.1 is 0x7F000001.
struct FrameEndpoint {
  MacAddress mac{};
  uint32_t address = 0;
  uint16_t port = 0;
};

/// What an Ethernet frame has room for behind the IPv4 and UDP headers.
inline constexpr size_t kLargestFramePayload = 1472;

/// Replaces `frame` with the Ethernet, IPv4 and UDP headers and the payload, which must fit.
Status BuildUdpFrame(const FrameEndpoint& source, const FrameEndpoint& destination, ByteView payload,
                     ByteStream& frame);

}  // namespace tamble
