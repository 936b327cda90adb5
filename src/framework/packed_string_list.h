#pragma once

#include "framework/byte_buffer.h"
#include "framework/vector.h"

namespace tamble {

/// A list of byte strings packed into one buffer, reached by index in constant time. An entry may hold any bytes, and
/// a NUL follows it. Views of entries last until the list changes; an argument may be one.
class PackedStringList {
 public:
  /// A longer entry is refused with kOutOfMemory.
  static constexpr size_t kMaxEntryLength = 0xFFFFFF;

  struct Iterator {
    using iterator_category = std::input_iterator_tag;
    using difference_type = std::ptrdiff_t;
    using value_type = std::string_view;
    using pointer = void;
    using reference = std::string_view;

    std::string_view operator*() const { return list->At(index); }
    Iterator& operator++() { return *this = {list, index + 1}; }
    Iterator operator++(int) { return {list, index++}; }
    bool operator==(const Iterator&) const = default;

    const PackedStringList* list = nullptr;
    size_t index = 0;
  };

  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, Count()}; }

  size_t Count() const { return ends.Count(); }
  bool IsEmpty() const { return ends.IsEmpty(); }
  /// Empty at or beyond the count.
  std::string_view At(size_t index) const;
  ByteView BytesAt(size_t index) const { return AsBytes(At(index)); }
  size_t LengthAt(size_t index) const { return At(index).size(); }
  /// The first entry at or after `start` that equals `text`, or kNotFound.
  size_t IndexOf(std::string_view text, size_t start = 0) const;

  Status AppendBytes(ByteView bytes);
  Status AppendString(std::string_view text) { return AppendBytes(AsBytes(text)); }
  Status AppendInt(int32_t value) { return AppendString(TextPiece(value).Text()); }
  /// Lengthens the last entry, or makes the first.
  Status AppendToLast(std::string_view text);

  // These give kOutOfRange at or beyond the count.

  Status SetBytesAt(size_t index, ByteView bytes);
  Status SetStringAt(size_t index, std::string_view text) { return SetBytesAt(index, AsBytes(text)); }
  Status SetIntAt(size_t index, int32_t value) { return SetStringAt(index, TextPiece(value).Text()); }
  Status RemoveAt(size_t index);

  /// Drops entries from the end, or appends empty ones.
  Status Resize(size_t count);
  void Clear();
  Status CopyFrom(const PackedStringList& other);

 private:
  size_t StartOf(size_t index) const { return index == 0 ? 0 : ends[index - 1]; }

  ByteBuffer storage;
  Vector<size_t> ends;  // For each entry, the offset just after its NUL.
};

}  // namespace tamble
