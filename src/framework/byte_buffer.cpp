/*
 * Moves contents between the inline area and one heap block, and edits them in place. Growth goes
 * through Reserve(), shrinking through Keep(), which returns to the inline area once the rest
 * fits. Either may replace the storage, so a pointer into the buffer may not outlive such a call;
 * appending therefore re-bases views of the buffer's own bytes by their offset.
 */
#include "framework/byte_buffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tamble {
namespace {

constexpr size_t kFormatAreaSize = 1024;

/// memmove for a view, which may be empty and null.
void MoveBytes(uint8_t* target, ByteView source) {
  if (!source.empty()) std::memmove(target, source.data(), source.size());
}

/// Where `part` starts in `whole`, or kNotFound when it lies elsewhere.
size_t OffsetIn(ByteView whole, ByteView part) {
  // A part that starts below `whole` wraps round to a huge offset, so one comparison rules out
  // both sides.
  const uintptr_t offset = reinterpret_cast<uintptr_t>(part.data()) - reinterpret_cast<uintptr_t>(whole.data());
  return offset < whole.size() ? offset : kNotFound;
}

}  // namespace

void ByteBufferBase::SetLength(size_t newLength) {
  length = newLength;
  // Capacity does not count the NUL: storage has capacity + 1 bytes, so this write fits even in a
  // full buffer.
  bytes[length] = 0;
}

/// Releases the present storage and goes on with another.
void ByteBufferBase::Adopt(uint8_t* storage, size_t newCapacity) {
  // The whole capacity is wiped, not just `length` bytes, since longer earlier contents may remain
  // behind the end.
  if (WipeOnFree()) Wipe(bytes, capacity + 1);
  if (OnHeap()) std::free(bytes);
  bytes = storage;
  capacity = newCapacity;
}

void ByteBufferBase::Clear() {
  Adopt(inlineArea, inlineCapacity);
  SetLength(0);
}

void ByteBufferBase::MoveFrom(ByteBufferBase& other) {
  Clear();
  holdsSecret |= other.holdsSecret;
  if (other.OnHeap()) {
    bytes = std::exchange(other.bytes, other.inlineArea);
    capacity = std::exchange(other.capacity, other.inlineCapacity);
  } else {
    MoveBytes(bytes, other.View());
  }
  // `other` must keep its length until here; clearing it first would lose the length and wipe
  // nothing more.
  SetLength(other.length);
  other.Clear();
}

Status ByteBufferBase::Reserve(size_t total) {
  if (total <= capacity) return kOk;
  if (total > kMaxSize) return kOutOfMemory;
  // Half as much again is reserved to spare later growth: a request for 200 bytes gets 300.
  const size_t newCapacity = std::min(total + total / 2, kMaxSize);
  // realloc may save the copy, but it would leave the old block behind unwiped.
  const bool reallocate = OnHeap() && !WipeOnFree();
  auto* block = static_cast<uint8_t*>(std::realloc(reallocate ? bytes : nullptr, newCapacity + 1));
  if (block == nullptr) return kOutOfMemory;
  if (reallocate) {
    bytes = block;
    capacity = newCapacity;
  } else {
    // Copies the NUL too, and must come before Adopt(), which frees the old block.
    std::memcpy(block, bytes, length + 1);
    Adopt(block, newCapacity);
  }
  return kOk;
}

Status ByteBufferBase::Resize(size_t newLength) {
  if (newLength < length) {
    Truncate(newLength);
    return kOk;
  }
  TRY(Reserve(newLength));
  SetLength(newLength);
  return kOk;
}

Status ByteBufferBase::ResizeZeroed(size_t newLength) {
  return newLength > length ? AppendRepeated(newLength - length, 0) : Resize(newLength);
}

Status ByteBufferBase::Extend(size_t count, MutableByteView& added) {
  if (count > capacity - length) {
    // Bounding `count` first keeps length + count from wrapping round.
    if (count > kMaxSize) return kOutOfMemory;
    TRY(Reserve(length + count));
  }
  added = {bytes + length, count};
  SetLength(length + count);
  return kOk;
}

Status ByteBufferBase::Extend(size_t count, MutableByteView& added, ByteView& source) {
  const size_t ownOffset = OffsetIn(View(), source);
  TRY(Extend(count, added));
  if (ownOffset != kNotFound) source = {bytes + ownOffset, source.size()};
  return kOk;
}

void ByteBufferBase::Keep(std::string_view part) {
  // Short contents move to the inline area before Adopt() frees the block they may lie in.
  // Otherwise the part moves to the front of the present storage, unless it is there already.
  if (OnHeap() && part.size() <= inlineCapacity) {
    MoveBytes(inlineArea, AsBytes(part));
    Adopt(inlineArea, inlineCapacity);
  } else if (part.data() != CString()) {
    MoveBytes(bytes, AsBytes(part));
  }
  SetLength(part.size());
}

Status ByteBufferBase::Assign(ByteView source) {
  // A view of our own bytes always fits, so growing cannot pull it away.
  TRY(Reserve(source.size()));
  Keep(AsText(source));
  return kOk;
}

Status ByteBufferBase::AssignAll(TextPieces pieces) {
  const size_t oldLength = length;
  // Appending before the old contents go lets the pieces view them, and a failure leaves them as
  // they were.
  TRY(AppendAll(pieces));
  RemoveFront(oldLength);
  return kOk;
}

Status ByteBufferBase::Append(ByteView source) {
  MutableByteView added;
  TRY(Extend(source.size(), added, source));
  MoveBytes(added.data(), source);
  return kOk;
}

Status ByteBufferBase::AppendAll(TextPieces pieces) {
  size_t total = 0;
  for (const TextPiece& piece : pieces) {
    if (piece.Text().size() > kMaxSize - total) return kOutOfMemory;
    total += piece.Text().size();
  }
  // Growing may free this storage, so `before` serves only for comparing addresses and is not read
  // through.
  const ByteView before = View();
  MutableByteView added;
  TRY(Extend(total, added));
  for (const TextPiece& piece : pieces) {
    ByteView source = AsBytes(piece.Text());
    if (const size_t ownOffset = OffsetIn(before, source); ownOffset != kNotFound) {
      source = {bytes + ownOffset, source.size()};
    }
    MoveBytes(added.data(), source);
    added = added.subspan(source.size());
  }
  return kOk;
}

Status ByteBufferBase::AppendRepeated(size_t count, uint8_t byte) {
  MutableByteView added;
  TRY(Extend(count, added));
  std::memset(added.data(), byte, count);
  return kOk;
}

Status ByteBufferBase::AppendReversed(ByteView source, size_t width) {
  MutableByteView added;
  TRY(Extend(width, added, source));
  // The bytes 01 02 at width 4 become 02 01 00 00; at width 1 only 02 remains.
  for (size_t i = 0; i < width; ++i) added[i] = i < source.size() ? source[source.size() - 1 - i] : 0;
  return kOk;
}

Status ByteBufferBase::AppendFormatList(const char* format, va_list arguments) {
  // Formatting into a separate area lets the arguments point into the buffer, which grows only
  // afterwards.
  char area[kFormatAreaSize] = {};
  std::vsnprintf(area, sizeof area, format, arguments);
  area[kFormatAreaSize - 1] = 0;  // The system's formatter leaves a cut text unterminated.
  const Status status = AppendString(area);
  if (WipeOnFree()) Wipe(area);
  return status;
}

Status ByteBufferBase::Format(const char* format, ...) {
  const size_t oldLength = length;
  va_list arguments;
  va_start(arguments, format);
  const Status status = AppendFormatList(format, arguments);
  va_end(arguments);
  if (status.Ok()) RemoveFront(oldLength);
  return status;
}

Status ByteBufferBase::AppendFormat(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const Status status = AppendFormatList(format, arguments);
  va_end(arguments);
  return status;
}

void ByteBufferBase::ToLower() {
  for (uint8_t& byte : *this) byte = ToLowerAscii(static_cast<char>(byte));
}

void ByteBufferBase::ToUpper() {
  for (uint8_t& byte : *this) byte = ToUpperAscii(static_cast<char>(byte));
}

Status ByteBufferBase::KeepRange(size_t start, size_t end) {
  if (start >= length) return kOutOfRange;
  // An `end` beyond the contents is cut by substr(), and one at or before `start` empties the
  // buffer.
  Keep(Text().substr(start, end > start ? end - start : 0));
  return kOk;
}

Status ByteBufferBase::Erase(size_t position, size_t count) {
  // Comparing with what is left avoids position + count, which could wrap round.
  if (position > length || count > length - position) return kOutOfRange;
  MoveBytes(bytes + position, DataAt(position + count));
  Truncate(length - count);
  return kOk;
}

Status ByteBufferBase::WriteAt(size_t offset, ByteView source) {
  if (offset > length || source.size() > length - offset) return kWritePastEnd;
  MoveBytes(bytes + offset, source);
  return kOk;
}

Status ByteBufferBase::ReplaceAll(ByteView search, ByteView replacement) {
  Scratch result(*this);
  size_t done = 0;
  for (size_t match; (match = FindBytes(search, done)) != kNotFound; done = match + search.size()) {
    TRY(result.AppendAll({View().subspan(done, match - done), replacement}));
  }
  // A match moves `done` past a pattern that is not empty, so 0 means that nothing was found.
  if (done == 0) return kOk;
  TRY(result.Append(DataAt(done)));
  return Assign(result);
}

}  // namespace tamble
