#include "framework/line_buffer.h"

namespace tamble {

Status LineBuffer::Allocate(size_t capacity) {
  readOffset = unread = 0;
  awaitedPartner.reset();
  if (capacity == Capacity()) return kOk;
  block.Clear();
  return block.Resize(capacity);
}

void LineBuffer::Free() {
  readOffset = unread = 0;
  block.Clear();
  endOfLine.Clear();
}

void LineBuffer::Reset() {
  Free();
  SetLineMode(false);
}

void LineBuffer::SetLineMode(bool on) {
  lineMode = on;
  awaitedPartner.reset();
  SetEndOfLine(on ? "\r\n" : "").Ignore();  // Too short to need memory.
}

void LineBuffer::Compact() {
  if (readOffset == 0) return;
  std::copy_n(Unread().begin(), unread, block.begin());
  readOffset = 0;
}

MutableByteView LineBuffer::GetFreeSpace(size_t wanted) {
  if (RoomBehind() < std::max<size_t>(wanted, 1)) Compact();
  return block.MutableView().last(RoomBehind());
}

bool LineBuffer::CommitWrite(size_t count) {
  if (count > RoomBehind()) return false;
  unread += count;
  return true;
}

bool LineBuffer::Write(ByteView bytes) {
  if (bytes.size() > Capacity() - unread) return false;
  std::copy(bytes.begin(), bytes.end(), GetFreeSpace(bytes.size()).begin());
  return CommitWrite(bytes.size());
}

/// Hands out `length` bytes and drops `skipped` more.
ByteView LineBuffer::Consume(size_t length, size_t skipped) {
  const ByteView taken = Unread().first(length);
  unread -= length + skipped;
  readOffset = unread == 0 ? 0 : readOffset + length + skipped;
  return taken;
}

std::optional<ByteView> LineBuffer::TakeData(size_t most) {
  if (unread == 0) return std::nullopt;
  awaitedPartner.reset();
  return Consume(std::min(most, unread));
}

std::optional<ByteView> LineBuffer::ReadLine() {
  if (endOfLine.IsEmpty()) return TakeData();
  if (lineMode) return ReadAnyEolLine();
  const size_t length = FindBytePattern(Unread(), endOfLine);
  if (length == kNotFound) return std::nullopt;
  return Consume(length, endOfLine.Length());
}

std::optional<ByteView> LineBuffer::ReadAnyEolLine() {
  if (unread == 0) return std::nullopt;
  if (Unread()[0] == std::exchange(awaitedPartner, std::nullopt)) Consume(0, 1);

  const ByteView bytes = Unread();
  const size_t length = AsText(bytes).find_first_of("\r\n");
  if (length == kNotFound) return std::nullopt;
  const uint8_t partner = bytes[length] == '\r' ? '\n' : '\r';
  const bool endsData = length + 1 == bytes.size();
  if (endsData) awaitedPartner = partner;
  return Consume(length, !endsData && bytes[length + 1] == partner ? 2 : 1);
}

}  // namespace tamble
