#pragma once

#include "framework/byte_buffer.h"

namespace tamble {

/// One Config request: `Keyword=value` sets, `Keyword` alone asks, and either may carry `[index]` or `(index)`.
struct ConfigRequest {
  Status Parse(std::string_view text);

  /// "true" and "yes" are 1, in any case; anything else is read by ParseSettingInt.
  int32_t ValueAsInt() const;
  int64_t ValueAsInt64() const;
  /// Only "true" and "yes", in any case, and "1".
  bool ValueAsBool() const;

  ByteBuffer keyword;
  SecureByteBuffer value;  // It may be a password.
  ByteBuffer indexText;
  /// -1 without an index.
  int32_t index = -1;
  bool query = false;
};

/// Hexadecimal after "0x", else decimal, as leniently as ParseInt.
int32_t ParseSettingInt(std::string_view text);

}  // namespace tamble
