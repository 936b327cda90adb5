#pragma once

#include <optional>

#include "framework/byte_buffer.h"

namespace tamble {

/// A receive buffer of fixed capacity that hands its bytes out as they come, or split into lines.
/// What it hands out is a view, valid until the next call that writes or looks for a line.
class LineBuffer {
 public:
  /// Empties the buffer and gives it room for `capacity` bytes.
  Status Allocate(size_t capacity);
  /// Releases the storage and the end-of-line text.
  void Free();
  /// Free(), and leaves line mode.
  void Reset();

  size_t Capacity() const { return block.Length(); }
  size_t UnreadCount() const { return unread; }
  bool IsFull() const { return unread == Capacity(); }

  /// Lines end with `text`; the empty text hands data out as it comes.
  Status SetEndOfLine(std::string_view text) { return endOfLine.AssignString(text); }
  std::string_view EndOfLine() const { return endOfLine.Text(); }
  /// On: any of CR, LF, CR LF and LF CR ends a line. Off: data is handed out as it comes.
  void SetLineMode(bool on);
  bool IsLineMode() const { return lineMode; }

  /// Where to receive: at least `wanted` bytes if that many are free, and empty only when the buffer is full.
  MutableByteView GetFreeSpace(size_t wanted = 1);
  /// Counts bytes received into GetFreeSpace(); false when there was no room for them.
  [[nodiscard]] bool CommitWrite(size_t count);
  /// Copies bytes in; false, and nothing changes, when they do not all fit.
  [[nodiscard]] bool Write(ByteView bytes);

  /// The next complete line without its end or, when lines have no end, TakeData().
  std::optional<ByteView> ReadLine();
  /// Up to `most` unread bytes, regardless of lines; nothing when there are none.
  std::optional<ByteView> TakeData(size_t most = kMaxSize);

 private:
  ByteView Unread() const { return block.View().subspan(readOffset, unread); }
  size_t RoomBehind() const { return Capacity() - readOffset - unread; }
  void Compact();
  ByteView Consume(size_t length, size_t skipped = 0);
  std::optional<ByteView> ReadAnyEolLine();

  ByteBuffer20 block;
  size_t readOffset = 0;
  size_t unread = 0;
  ByteBuffer20 endOfLine;
  bool lineMode = false;
  /// When a line ended with the last byte received: the CR or LF that would complete that line end.
  std::optional<uint8_t> awaitedPartner;
};

}  // namespace tamble
