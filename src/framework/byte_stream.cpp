#include "framework/byte_stream.h"

#include <array>

namespace tamble {
namespace {

using IntegerArea = std::array<uint8_t, sizeof(uint64_t)>;

bool FitsWidth(uint64_t value, size_t width) { return value >> (8 * width) == 0; }

}  // namespace

ByteStream& ByteStream::operator=(ByteStream&& other) noexcept {
  bytes = std::move(other.bytes);
  position = std::exchange(other.position, 0);
  return *this;
}

Status ByteStream::AssignBytes(ByteView source) {
  TRY(bytes.Assign(source));
  position = 0;
  return kOk;
}

Status ByteStream::CopyFrom(const ByteStream& other) {
  TRY(bytes.Assign(other.View()));
  position = other.position;
  return kOk;
}

void ByteStream::Clear() {
  bytes.Clear();
  position = 0;
}

Status ByteStream::WriteBytes(ByteView source) {
  TRY(bytes.Append(source));
  position += source.size();
  return kOk;
}

Status ByteStream::WriteInteger(size_t width, void (&store)(uint64_t, MutableByteView), uint64_t value) {
  MutableByteView added;
  TRY(bytes.Extend(width, added));
  store(value, added);
  position += width;
  return kOk;
}

Status ByteStream::WriteVector(size_t width, ByteView source) {
  if (!FitsWidth(source.size(), width)) return kOutOfRange;
  IntegerArea area;
  StoreBE(source.size(), area);
  TRY(bytes.AppendAll({ByteView(area).last(width), source}));
  position += width + source.size();
  return kOk;
}

Status ByteStream::PutBytesAt(size_t offset, ByteView source) {
  if (offset > kMaxSize || source.size() > kMaxSize) return kOutOfMemory;
  if (offset + source.size() > Length()) TRY(bytes.ResizeZeroed(offset + source.size()));
  return bytes.WriteAt(offset, source);
}

Status ByteStream::PutIntegerAt(size_t offset, size_t width, uint64_t value) {
  IntegerArea area;
  StoreBE(value, area);
  return PutBytesAt(offset, ByteView(area).last(width));
}

Status ByteStream::PatchLength(size_t offset, size_t width) {
  const size_t bodyLength = Length() - offset - width;
  return FitsWidth(bodyLength, width) ? PutIntegerAt(offset, width, bodyLength) : kOutOfRange;
}

}  // namespace tamble
