#pragma once

#include <optional>

#include "framework/byte_buffer.h"

namespace tamble {

struct KerberosTime {
  /// "yyyyMMddHHmmssZ".
  ByteBuffer20 text;
  int32_t microseconds = 0;
};

/// The present UTC time. No two calls give the same, since a server takes a repeated time for a replay.
Status KerberosTimeNow(KerberosTime& now);

/// Milliseconds since 1970; nothing for a text of another form.
std::optional<int64_t> ParseKerberosTime(std::string_view text);

}  // namespace tamble
