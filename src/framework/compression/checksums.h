#pragma once

#include "framework/bytes.h"

namespace tamble {

/// The CRC-32 of gzip (RFC 1952, section 8).
class Crc32 {
 public:
  Crc32() = default;
  /// Goes on from the value of earlier bytes.
  explicit Crc32(uint32_t value) : value(value) {}

  void Update(ByteView bytes);
  uint32_t Value() const { return value; }

 private:
  uint32_t value = 0;
};

/// The checksum of the zlib format (RFC 1950, section 8.2).
class Adler32 {
 public:
  void Update(ByteView bytes);
  uint32_t Value() const { return high << 16 | low; }

 private:
  uint32_t low = 1;
  uint32_t high = 0;
};

}  // namespace tamble
