#pragma once

#include "framework/byte_buffer.h"

namespace tamble {

/// The settings of HTTP/2, with their defaults; see docs/settings.md.
struct Http2Settings {
  ByteBuffer20 HTTP2HeadersWithoutIndexing;
  /// A change counts from the next connection.
  int32_t HTTP2LocalWindowSize = 0x200000;
  /// The seconds of silence after which a PING goes out; 0 is never.
  int32_t HTTP2KeepaliveInterval = 0;
};

}  // namespace tamble
