#include "framework/compression/gzip_header.h"

#include "framework/date_time.h"

namespace tamble {
namespace {

constexpr uint8_t kSignature[] = {0x1F, 0x8B, 0x08};
constexpr uint32_t kFlagsOffset = 3;
constexpr uint32_t kFixedLength = 10;
constexpr uint8_t kHasCrc = 2;
constexpr uint8_t kHasExtra = 4;
constexpr uint8_t kHasName = 8;
constexpr uint8_t kHasComment = 16;
constexpr uint8_t kUnknownSystem = 0xFF;

bool ReadHeader(GzipHeaderReader& header, ByteView data, size_t& index) {
  for (size_t i = index; i < data.size(); ++i) {
    header.Feed(data[i]);
    if (header.IsComplete()) {
      index = i + 1;
      return true;
    }
  }
  return false;
}

}  // namespace

void GzipHeaderReader::Feed(uint8_t byte) {
  if (!EndsField(byte)) {
    ++offset;
    return;
  }
  offset = 0;
  do {
    field = static_cast<Field>(static_cast<int>(field) + 1);
  } while (!IsPresent(field));
}

bool GzipHeaderReader::EndsField(uint8_t byte) {
  switch (field) {
    case Field::kFixed:
      if (offset < std::size(kSignature) && byte != kSignature[offset]) signatureMatches = false;
      if (offset == kFlagsOffset) flags = byte;
      return offset + 1 == kFixedLength;
    case Field::kExtraLength: extraLength |= uint32_t{byte} << (8 * offset); return offset == 1;
    case Field::kExtra: return offset + 1 == extraLength;
    case Field::kName:
    case Field::kComment: return byte == 0;
    case Field::kCrc: return offset == 1;
    case Field::kDone: break;
  }
  return false;
}

bool GzipHeaderReader::IsPresent(Field candidate) const {
  switch (candidate) {
    case Field::kExtraLength: return (flags & kHasExtra) != 0;
    case Field::kExtra: return extraLength != 0;
    case Field::kName: return (flags & kHasName) != 0;
    case Field::kComment: return (flags & kHasComment) != 0;
    case Field::kCrc: return (flags & kHasCrc) != 0;
    default: return true;
  }
}

bool ParseGzipMemberHeader(ByteView data, size_t& index) {
  GzipHeaderReader header;
  return ReadHeader(header, data, index);
}

Status CheckGzipHeader(Component& component, ByteView data, size_t& index) {
  GzipHeaderReader header;
  if (ReadHeader(header, data, index) && header.HasGzipSignature()) return kOk;
  return component.SetError(kInvalidGzipHeader, kInvalidGzipHeaderText);
}

Status WriteGzipHeader(std::string_view name, std::string_view comment, int64_t timeMs, ByteBufferBase& out) {
  const uint8_t flags[] = {static_cast<uint8_t>((name.empty() ? 0 : kHasName) | (comment.empty() ? 0 : kHasComment))};
  uint8_t seconds[4];
  StoreLE(timeMs / kMsPerSecond, seconds);
  constexpr uint8_t kExtraFlagsAndSystem[] = {0, kUnknownSystem};
  TRY(out.AppendAll({kSignature, flags, seconds, kExtraFlagsAndSystem}));
  for (const std::string_view text : {name, comment}) {
    if (!text.empty()) TRY(out.AppendWithNul(AsBytes(text)));
  }
  return kOk;
}

}  // namespace tamble
