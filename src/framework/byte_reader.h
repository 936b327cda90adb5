#pragma once

#include <limits>

#include "framework/byte_buffer.h"

namespace tamble {

/// A type that can hold every unsigned integer of `kBytes` bytes.
template <class T, size_t kBytes>
concept HoldsBytes = (std::is_enum_v<T> && sizeof(T) >= kBytes) ||
                     (std::integral<T> && std::numeric_limits<T>::digits >= 8 * kBytes);

/// The bounds-checked reading of ByteReader and ByteStream. Integers are big-endian unless the name says otherwise.
/// A read that lacks bytes gives kNotEnoughData, unless its comment names another code, and moves nothing.
template <class Storage>
class BasicByteReader {
 public:
  /// All the bytes, wherever the position is.
  ByteView View() const { return bytes; }
  size_t Length() const { return View().size(); }
  size_t Position() const { return position; }
  size_t Remaining() const { return Length() - position; }
  bool AtEnd() const { return position == Length(); }
  /// The bytes from `offset` on; none beyond the end.
  ByteView DataFrom(size_t offset) const { return View().subspan(std::min(offset, Length())); }
  /// The bytes not yet read.
  ByteView Rest() const { return View().subspan(position); }

  Status CheckRange(size_t offset, size_t count) const {
    return offset <= Length() && count <= Length() - offset ? kOk : kNotEnoughData;
  }
  Status CheckRemaining(size_t count) const { return count <= Remaining() ? kOk : kNotEnoughData; }

  Status Seek(size_t offset) {
    TRY(CheckRange(offset, 0));
    position = offset;
    return kOk;
  }
  Status Skip(size_t count) {
    ByteView skipped;
    return ReadView(count, skipped);
  }

  // Integers.

  /// kFailed at the end.
  template <HoldsBytes<1> T>
  Status ReadByte(T& value) {
    return AtEnd() ? kFailed : Read(1, LoadBE, value);
  }
  template <HoldsBytes<1> T>
  Status ReadUInt8(T& value) {
    return Read(1, LoadBE, value);
  }
  template <HoldsBytes<2> T>
  Status ReadUInt16(T& value) {
    return Read(2, LoadBE, value);
  }
  template <HoldsBytes<3> T>
  Status ReadUInt24(T& value) {
    return Read(3, LoadBE, value);
  }
  template <HoldsBytes<4> T>
  Status ReadUInt32(T& value) {
    return Read(4, LoadBE, value);
  }
  Status ReadUInt64(uint64_t& value) { return Read(8, LoadBE, value); }
  template <HoldsBytes<2> T>
  Status ReadUInt16Le(T& value) {
    return Read(2, LoadLE, value);
  }
  template <HoldsBytes<4> T>
  Status ReadUInt32Le(T& value) {
    return Read(4, LoadLE, value);
  }

  // The same as a result, with -1 for missing bytes.

  int32_t NextByte() { return static_cast<int32_t>(Next(1)); }
  int32_t NextUInt16() { return static_cast<int32_t>(Next(2)); }
  int32_t NextUInt24() { return static_cast<int32_t>(Next(3)); }
  int64_t NextUInt32() { return Next(4); }
  int32_t PeekByteAt(size_t offset) const { return static_cast<int32_t>(Peek(offset, 1)); }
  int32_t PeekUInt16At(size_t offset) const { return static_cast<int32_t>(Peek(offset, 2)); }
  int32_t PeekUInt24At(size_t offset) const { return static_cast<int32_t>(Peek(offset, 3)); }

  // Views, valid as long as the bytes stay unchanged.

  /// Exactly `count` bytes.
  Status ReadView(size_t count, ByteView& view) {
    TRY(CheckRemaining(count));
    view = TakeUpTo(count);
    return kOk;
  }
  ByteView ReadRest() { return TakeUpTo(Remaining()); }

  /// A length of 8, 16, 24 or 32 bits, and that many bytes.
  Status ReadVector8(ByteView& view) { return ReadCounted(1, Peek(position, 1), view); }
  Status ReadVector16(ByteView& view) { return ReadCounted(2, Peek(position, 2), view); }
  Status ReadVector24(ByteView& view) { return ReadCounted(3, Peek(position, 3), view); }
  Status ReadVector32(ByteView& view) { return ReadCounted(4, Peek(position, 4), view); }

  // Copies.

  /// Up to `count` bytes: a short read succeeds. kNothingLeft at the end; a count of 0 leaves `out` alone.
  Status ReadBytes(size_t count, ByteBufferBase& out) {
    if (count == 0) return kOk;
    if (AtEnd()) return kNothingLeft;
    TRY(out.Assign(Rest().first(std::min(count, Remaining()))));
    position += out.Length();
    return kOk;
  }

  /// Fills as much of `out` as there are bytes, and says how many.
  size_t ReadInto(MutableByteView out) {
    const ByteView taken = TakeUpTo(out.size());
    std::copy(taken.begin(), taken.end(), out.begin());
    return taken.size();
  }

  Status CopyOut(size_t offset, MutableByteView out) const {
    TRY(CheckRange(offset, out.size()));
    std::copy_n(DataFrom(offset).begin(), out.size(), out.begin());
    return kOk;
  }

  /// A 32-bit length and that many bytes (an SSH string); kFailed when the length runs past the end.
  Status ReadLengthPrefixed(ByteBufferBase& out) {
    out.Clear();
    TRY(CheckRemaining(4));
    ByteView view;
    return ReadVector32(view).Ok() ? out.Assign(view) : kFailed;
  }

  /// A 32-bit count of bits and the bytes that hold them.
  Status ReadBitCounted(ByteBufferBase& out) {
    out.Clear();
    const int64_t bits = Peek(position, 4);
    ByteView view;
    TRY(ReadCounted(4, bits < 0 ? bits : (bits + 7) / 8, view));
    return out.Assign(view);
  }

  static constexpr Status kNothingLeft{1};

 protected:
  Storage bytes;
  size_t position = 0;

 private:
  ByteView TakeUpTo(size_t count) {
    const ByteView taken = Rest().first(std::min(count, Remaining()));
    position += taken.size();
    return taken;
  }

  template <class T>
  Status Read(size_t width, uint64_t (&load)(ByteView), T& value) {
    TRY(CheckRemaining(width));
    value = static_cast<T>(load(TakeUpTo(width)));
    return kOk;
  }

  int64_t Peek(size_t offset, size_t width) const {
    return CheckRange(offset, width).Ok() ? static_cast<int64_t>(LoadBE(View().subspan(offset, width))) : -1;
  }

  int64_t Next(size_t width) {
    const int64_t value = Peek(position, width);
    if (value >= 0) position += width;
    return value;
  }

  /// Passes a count field of `width` bytes, which peeked as `count`, and takes that many bytes.
  Status ReadCounted(size_t width, int64_t count, ByteView& view) {
    if (count < 0 || static_cast<uint64_t>(count) > Remaining() - width) return kNotEnoughData;
    position += width;
    return ReadView(static_cast<size_t>(count), view);
  }
};

/// Reads bytes that someone else owns. Every parser of outside input goes through one.
class ByteReader : public BasicByteReader<ByteView> {
 public:
  ByteReader() = default;
  explicit ByteReader(ByteView source) { bytes = source; }
};

}  // namespace tamble
