#pragma once

// The header of a gzip member (RFC 1952, section 2.3).

#include "framework/component.h"
#include "framework/compression/compression_status.h"

namespace tamble {

inline constexpr std::string_view kInvalidGzipHeaderText = "The GZIP header is invalid.";

/// Steps over a header byte by byte, keeping none of it.
class GzipHeaderReader {
 public:
  /// Not to be called once the header is complete.
  void Feed(uint8_t byte);
  bool IsComplete() const { return field == Field::kDone; }
  /// Whether the bytes so far begin as a gzip header of deflate data does.
  bool HasGzipSignature() const { return signatureMatches; }

 private:
  enum class Field { kFixed, kExtraLength, kExtra, kName, kComment, kCrc, kDone };

  bool EndsField(uint8_t byte);
  bool IsPresent(Field candidate) const;

  Field field = Field::kFixed;
  uint32_t offset = 0;  // In the field.
  uint32_t extraLength = 0;
  uint8_t flags = 0;
  bool signatureMatches = true;
};

/// Moves `index` past the header that starts there. False when the data ends first. The signature is not looked at.
bool ParseGzipMemberHeader(ByteView data, size_t& index);

/// The same for a header with the right signature; anything else is recorded as the component's error.
Status CheckGzipHeader(Component& component, ByteView data, size_t& index);

/// Appends a header. An empty name or comment is left out.
Status WriteGzipHeader(std::string_view name, std::string_view comment, int64_t timeMs, ByteBufferBase& out);

}  // namespace tamble
