#pragma once

#include <cstdarg>
#include <optional>
#include <string_view>

#include "framework/bytes.h"
#include "framework/process_settings.h"
#include "framework/status.h"
#include "framework/text.h"
#include "framework/text_pieces.h"

namespace tamble {

/// Every text and byte string of the library: short contents live inside the object, longer ones in one heap block,
/// and a NUL always follows the last byte. It converts to ByteView; Text() gives the same bytes as a string_view.
///
/// Whatever may allocate returns a Status and leaves the contents as they were when it fails. Any argument may be a
/// view of the buffer's own bytes. Copying can fail, so it is spelt Assign(); moving cannot.
///
/// This class holds the operations of the container. Encodings are free functions, each in its format's header
/// (base64.h, hex.h, ...). Declare a ByteBuffer, or one of its siblings at the end of this file.
class ByteBufferBase {
 public:
  ByteBufferBase(const ByteBufferBase&) = delete;
  ByteBufferBase& operator=(const ByteBufferBase&) = delete;

  // Access.

  size_t Length() const { return length; }
  bool IsEmpty() const { return length == 0; }
  uint8_t* Data() { return bytes; }
  const uint8_t* Data() const { return bytes; }
  ByteView View() const { return {bytes, length}; }
  MutableByteView MutableView() { return {bytes, length}; }
  std::string_view Text() const { return AsText(View()); }
  const char* CString() const { return reinterpret_cast<const char*>(bytes); }

  uint8_t* begin() { return bytes; }
  uint8_t* end() { return bytes + length; }
  const uint8_t* begin() const { return bytes; }
  const uint8_t* end() const { return bytes + length; }

  /// The bytes from `index` on; none beyond the end.
  ByteView DataAt(size_t index) const { return View().subspan(std::min(index, length)); }
  /// Empty beyond the end, as the byte reader's peeks are.
  std::optional<uint8_t> ByteAt(size_t index) const {
    return index < length ? std::optional<uint8_t>(bytes[index]) : std::nullopt;
  }
  /// Does nothing beyond the end.
  void SetByteAt(size_t index, uint8_t byte) {
    if (index < length) bytes[index] = byte;
  }
  int32_t ToInt() const { return ParseInt(Text()); }

  // Storage.

  /// Whether storage is zeroed before it is released.
  bool WipeOnFree() const { return holdsSecret || ProcessSettings::ZeroMemory; }
  /// Empties the buffer and releases its heap block.
  void Clear();
  /// Makes room for `total` bytes without changing the contents.
  Status Reserve(size_t total);
  /// Sets the length. The caller fills the added bytes.
  Status Resize(size_t newLength);
  Status ResizeZeroed(size_t newLength);
  /// Appends `count` bytes for the caller to fill, and points `added` at them.
  Status Extend(size_t count, MutableByteView& added);
  /// The same for an operation that goes on to read `source`, which is kept valid if it views the contents.
  Status Extend(size_t count, MutableByteView& added, ByteView& source);
  /// Working space for an operation on a buffer, wiped when that buffer would be.
  class Scratch;

  // Assigning and appending.

  Status Assign(ByteView source);
  Status AssignString(std::string_view text) { return Assign(AsBytes(text)); }
  Status AssignBuffer(const ByteBufferBase& other) { return Assign(other.View()); }
  Status AssignInt64(int64_t value) { return AssignAll({value}); }
  Status AssignAll(TextPieces pieces);

  Status Append(ByteView source);
  Status AppendByte(uint8_t byte) { return Append({&byte, 1}); }
  Status AppendString(std::string_view text) { return Append(AsBytes(text)); }
  Status AppendBuffer(const ByteBufferBase& other) { return Append(other.View()); }
  Status AppendAll(TextPieces pieces);
  /// The added NUL is part of the contents.
  Status AppendWithNul(ByteView source) { return AppendAll({source, '\0'}); }
  Status AppendRepeated(size_t count, uint8_t byte);
  /// Between double quotes, without escaping.
  Status AppendQuoted(std::string_view text) { return AppendAll({'"', text, '"'}); }
  Status AppendInt(int32_t value) { return AppendAll({value}); }
  Status AppendUnsigned(uint32_t value) { return AppendAll({value}); }
  Status AppendInt64(int64_t value) { return AppendAll({value}); }
  Status AppendHexValue(uint32_t value) { return AppendAll({Hex(value)}); }
  /// Appends the bytes last to first, which turns an integer's byte order round.
  Status AppendReversed(ByteView source) { return AppendReversed(source, source.size()); }
  /// The same, cut or filled up with zeros to exactly `width` bytes.
  Status AppendReversed(ByteView source, size_t width);

  /// printf-style text, cut at 1023 characters. AppendAll() has no limit and needs no format.
  [[gnu::format(printf, 2, 3)]] Status Format(const char* format, ...);
  [[gnu::format(printf, 2, 3)]] Status AppendFormat(const char* format, ...);

  // Comparing and searching. None of it is for secrets. A search gives an index or kNotFound.

  bool Equals(ByteView other) const { return EqualBytes(View(), other); }
  bool Equals(std::string_view text) const { return Text() == text; }
  bool EqualsIgnoreCase(std::string_view text) const { return tamble::EqualsIgnoreCase(Text(), text); }
  bool MatchesKeyword(std::string_view keyword) const { return EqualsIgnoreCase(keyword); }
  bool StartsWith(std::string_view text) const { return Text().starts_with(text); }
  bool EndsWith(std::string_view text) const { return Text().ends_with(text); }
  bool Contains(std::string_view text) const { return Find(text) != kNotFound; }
  bool IsAscii() const { return IsAsciiBytes(View()); }

  size_t FindByte(uint8_t byte, size_t from = 0) const { return Text().find(static_cast<char>(byte), from); }
  /// The empty text is found at 0, wherever the search starts.
  size_t Find(std::string_view text, size_t from = 0) const { return text.empty() ? 0 : Text().find(text, from); }
  size_t FindIgnoreCase(std::string_view text, size_t from = 0) const {
    return text.empty() ? 0 : FindTextIgnoreCase(Text(), text, from);
  }
  size_t FindLast(std::string_view text, size_t from = kMaxSize) const {
    return text.empty() ? 0 : Text().rfind(text, from);
  }
  /// An empty pattern is never found.
  size_t FindBytes(ByteView pattern, size_t from = 0) const {
    return pattern.empty() ? kNotFound : Text().find(AsText(pattern), from);
  }

  // Editing.

  /// Keeps at most the first `newLength` bytes.
  void Truncate(size_t newLength) { Keep(Text().substr(0, newLength)); }
  void DropLast() { Truncate(length - 1); }
  /// Removes the first `count` bytes, or all when there are fewer.
  void RemoveFront(size_t count) { Keep(AsText(DataAt(count))); }
  void TrimTrailing(char c) { Keep(TrimmedBack(Text(), {&c, 1})); }
  void TrimChar(char c) { TrimCharSet({&c, 1}); }
  void TrimCharSet(std::string_view set) { Keep(Trimmed(Text(), set)); }
  void TrimWhitespace() { Keep(Trimmed(Text())); }
  void ToLower();
  void ToUpper();

  /// Keeps the bytes from `start` up to `end`; kOutOfRange unless `start` is inside the contents.
  Status KeepRange(size_t start, size_t end);
  Status KeepFrom(size_t position) { return Erase(0, position); }
  /// kOutOfRange unless all those bytes exist.
  Status Erase(size_t position, size_t count);
  /// Overwrites bytes; kWritePastEnd unless all of them exist.
  Status WriteAt(size_t offset, ByteView source);
  /// Replaces every occurrence, left to right, never looking at replaced bytes.
  Status ReplaceAll(ByteView search, ByteView replacement);
  Status ReplaceAllText(std::string_view search, std::string_view replacement) {
    return ReplaceAll(AsBytes(search), AsBytes(replacement));
  }

 protected:
  ByteBufferBase(uint8_t* inlineArea, size_t inlineCapacity)
      : bytes(inlineArea), capacity(inlineCapacity), inlineArea(inlineArea), inlineCapacity(inlineCapacity) {}
  ~ByteBufferBase() = default;

  void MarkSecret() { holdsSecret = true; }
  /// Takes the contents of a buffer with the same inline capacity, and with them the duty to wipe them.
  void MoveFrom(ByteBufferBase& other);

 private:
  bool OnHeap() const { return bytes != inlineArea; }
  void SetLength(size_t newLength);
  void Adopt(uint8_t* storage, size_t newCapacity);
  /// Keeps `part`, a view of the contents.
  void Keep(std::string_view part);
  Status AppendFormatList(const char* format, va_list arguments);

  uint8_t* bytes;
  size_t length = 0;
  size_t capacity;
  uint8_t* const inlineArea;
  const size_t inlineCapacity;
  bool holdsSecret = false;
};

/// A buffer that holds up to `kInlineCapacity` bytes without allocating.
template <size_t kInlineCapacity>
class SizedByteBuffer : public ByteBufferBase {
 public:
  SizedByteBuffer() : ByteBufferBase(area, kInlineCapacity) { area[0] = 0; }
  SizedByteBuffer(SizedByteBuffer&& other) noexcept : SizedByteBuffer() { MoveFrom(other); }
  SizedByteBuffer& operator=(SizedByteBuffer&& other) noexcept {
    if (this != &other) MoveFrom(other);
    return *this;
  }
  ~SizedByteBuffer() { Clear(); }

 private:
  alignas(uint32_t) uint8_t area[kInlineCapacity + 1];  // Aligned so that Windows can read UTF-16 and records in it.
};

using ByteBuffer = SizedByteBuffer<99>;
using ByteBuffer20 = SizedByteBuffer<20>;
using ByteBuffer30 = SizedByteBuffer<30>;
using ByteBuffer50 = SizedByteBuffer<50>;
using ByteBuffer1024 = SizedByteBuffer<1024>;
using ByteBuffer16384 = SizedByteBuffer<16384>;

/// A ByteBuffer for keys and passwords: it zeroes whatever storage it leaves, whatever `ZeroMemory` says.
class SecureByteBuffer : public ByteBuffer {
 public:
  SecureByteBuffer() { MarkSecret(); }
};

class ByteBufferBase::Scratch : public ByteBuffer {
 public:
  explicit Scratch(const ByteBufferBase& owner) { holdsSecret = owner.holdsSecret; }
};

}  // namespace tamble
