#pragma once

#include "framework/byte_reader.h"

namespace tamble {

/// Builds a wire message in bytes of its own, which it can also read as a ByteReader does. Writers append at the end
/// and advance the position by what they wrote; integers are big-endian unless the name says otherwise.
class ByteStream : public BasicByteReader<ByteBuffer> {
 public:
  ByteStream() = default;
  ByteStream(ByteStream&& other) noexcept { *this = std::move(other); }
  ByteStream& operator=(ByteStream&& other) noexcept;

  /// Replaces the bytes and goes back to the start.
  Status AssignBytes(ByteView source);
  Status CopyFrom(const ByteStream& other);
  void Clear();

  Status WriteByte(uint32_t value) { return WriteInteger(1, StoreBE, value); }
  Status WriteUInt16(uint32_t value) { return WriteInteger(2, StoreBE, value); }
  Status WriteUInt24(uint32_t value) { return WriteInteger(3, StoreBE, value); }
  Status WriteUInt32(uint32_t value) { return WriteInteger(4, StoreBE, value); }
  Status WriteUInt64(uint64_t value) { return WriteInteger(8, StoreBE, value); }
  Status WriteUInt16Le(uint32_t value) { return WriteInteger(2, StoreLE, value); }
  Status WriteUInt32Le(uint32_t value) { return WriteInteger(4, StoreLE, value); }
  Status WriteUInt64Le(uint64_t value) { return WriteInteger(8, StoreLE, value); }

  Status WriteBytes(ByteView source);
  /// All the bytes of `other`, wherever its position is.
  Status WriteStream(const ByteStream& other) { return WriteBytes(other.View()); }

  /// A length of 8, 16, 24 or 32 bits, and the bytes; kOutOfRange when the length does not fit.
  Status WriteVector8(ByteView source) { return WriteVector(1, source); }
  Status WriteVector16(ByteView source) { return WriteVector(2, source); }
  Status WriteVector24(ByteView source) { return WriteVector(3, source); }
  Status WriteLengthPrefixed(ByteView source) { return WriteVector(4, source); }

  /// A length of `width` bytes, and whatever `writeBody()` writes to this stream:
  ///
  ///     TRY(out.WriteNested(2, [&] { return WriteExtensions(out); }));
  template <std::invocable WriteBody>
  Status WriteNested(size_t width, WriteBody writeBody) {
    const size_t start = Length();
    TRY(WriteInteger(width, StoreBE, 0));
    TRY(writeBody());
    return PatchLength(start, width);
  }

  /// Overwrite earlier bytes and leave the position. The stream grows, with zeros, to reach them.
  Status PutBytesAt(size_t offset, ByteView source);
  Status PutUInt16At(size_t offset, uint32_t value) { return PutIntegerAt(offset, 2, value); }
  Status PutUInt24At(size_t offset, uint32_t value) { return PutIntegerAt(offset, 3, value); }

 private:
  Status WriteInteger(size_t width, void (&store)(uint64_t, MutableByteView), uint64_t value);
  Status WriteVector(size_t width, ByteView source);
  Status PutIntegerAt(size_t offset, size_t width, uint64_t value);
  Status PatchLength(size_t offset, size_t width);
};

}  // namespace tamble
