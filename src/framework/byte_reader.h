#pragma once

#include <limits>
#include <optional>

#include "framework/byte_buffer.h"

namespace tamble {

/// A type that can hold every unsigned integer of `kBytes` bytes.
template <class T, size_t kBytes>
concept HoldsBytes = (std::is_enum_v<T> && sizeof(T) >= kBytes) ||
                     (std::integral<T> && std::numeric_limits<T>::digits >= 8 * kBytes);

/// The bounds-checked reading of ByteReader and ByteStream. Integers are big-endian unless the name says otherwise.
/// A read that can fail has one way to: kNotEnoughData when the bytes are not all there (or the status of a copy that
/// cannot be stored), and the position stays. A peek gives nothing when its bytes are not all there. A read that may
/// take fewer bytes than it was asked for says so in its name.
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

  /// The byte at the position, which stays.
  std::optional<uint8_t> PeekByte() const { return PeekByteAt(position); }
  /// The integer at `offset`, wherever the position is.
  std::optional<uint8_t> PeekByteAt(size_t offset) const { return Peek<uint8_t>(offset, 1); }
  std::optional<uint16_t> PeekUInt16At(size_t offset) const { return Peek<uint16_t>(offset, 2); }
  std::optional<uint32_t> PeekUInt24At(size_t offset) const { return Peek<uint32_t>(offset, 3); }

  // Views, valid as long as the bytes stay unchanged.

  /// Exactly `count` bytes.
  Status ReadView(size_t count, ByteView& view) {
    TRY(CheckRemaining(count));
    view = TakeUpTo(count);
    return kOk;
  }
  ByteView ReadRest() { return TakeUpTo(Remaining()); }

  /// A length of 8, 16, 24 or 32 bits, and that many bytes.
  Status ReadVector8(ByteView& view) { return ReadCounted(1, BytesOfLength, view); }
  Status ReadVector16(ByteView& view) { return ReadCounted(2, BytesOfLength, view); }
  Status ReadVector24(ByteView& view) { return ReadCounted(3, BytesOfLength, view); }
  Status ReadVector32(ByteView& view) { return ReadCounted(4, BytesOfLength, view); }

  // Copies.

  /// Exactly `count` bytes.
  Status ReadBytes(size_t count, ByteBufferBase& out) {
    TRY(CheckRemaining(count));
    TRY(out.Assign(Rest().first(count)));
    position += count;
    return kOk;
  }

  /// Fills as much of `out` as there are bytes, and says how many: the one read that may take fewer than it is asked.
  size_t ReadUpTo(MutableByteView out) {
    const ByteView taken = TakeUpTo(out.size());
    std::copy(taken.begin(), taken.end(), out.begin());
    return taken.size();
  }

  Status CopyOut(size_t offset, MutableByteView out) const {
    TRY(CheckRange(offset, out.size()));
    std::copy_n(DataFrom(offset).begin(), out.size(), out.begin());
    return kOk;
  }

  /// A 32-bit length and that many bytes (an SSH string). `out` is emptied first, whatever the outcome.
  Status ReadLengthPrefixed(ByteBufferBase& out) { return CopyCounted(4, BytesOfLength, out); }

  /// A 32-bit count of bits and the bytes that hold them. `out` is emptied first, whatever the outcome.
  Status ReadBitCounted(ByteBufferBase& out) { return CopyCounted(4, BytesOfBits, out); }

 protected:
  Storage bytes;
  size_t position = 0;

 private:
  static uint64_t BytesOfLength(uint64_t length) { return length; }
  static uint64_t BytesOfBits(uint64_t bits) { return (bits + 7) / 8; }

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

  template <class T>
  std::optional<T> Peek(size_t offset, size_t width) const {
    if (CheckRange(offset, width).Failed()) return std::nullopt;
    return static_cast<T>(LoadBE(View().subspan(offset, width)));
  }

  /// A count field of `width` bytes, and the `bytesFor(count)` bytes that follow it.
  Status ReadCounted(size_t width, uint64_t (&bytesFor)(uint64_t), ByteView& view) {
    TRY(CheckRemaining(width));
    const uint64_t length = bytesFor(LoadBE(Rest().first(width)));
    if (length > Remaining() - width) return kNotEnoughData;
    position += width;
    view = TakeUpTo(static_cast<size_t>(length));
    return kOk;
  }

  Status CopyCounted(size_t width, uint64_t (&bytesFor)(uint64_t), ByteBufferBase& out) {
    out.Clear();
    const size_t start = position;
    ByteView view;
    TRY(ReadCounted(width, bytesFor, view));
    const Status stored = out.Assign(view);
    if (stored.Failed()) position = start;
    return stored;
  }
};

/// Reads bytes that someone else owns. Every parser of outside input goes through one.
class ByteReader : public BasicByteReader<ByteView> {
 public:
  ByteReader() = default;
  explicit ByteReader(ByteView source) { bytes = source; }
};

}  // namespace tamble
