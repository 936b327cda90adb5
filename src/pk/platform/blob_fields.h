#pragma once

// The fields of Windows' key blobs: little-endian words, and numbers of a fixed width.

#include <initializer_list>

#include "framework/byte_reader.h"
#include "pk/number_bytes.h"

namespace tamble {

inline Status AppendWords(std::initializer_list<size_t> words, ByteBufferBase& blob) {
  for (const size_t word : words) {
    MutableByteView field;
    TRY(blob.Extend(sizeof(uint32_t), field));
    StoreLE(word, field);
  }
  return kOk;
}

struct NumberField {
  ByteView number;
  size_t width;
};

/// Big-endian. A number that is wider than its field gives `tooLong`.
inline Status AppendNumbers(std::initializer_list<NumberField> fields, Status tooLong, ByteBufferBase& blob) {
  for (const NumberField& field : fields) TRY(AppendFixedWidth(field.number, field.width, tooLong, blob));
  return kOk;
}

inline Status ReadWords(ByteReader& blob, std::initializer_list<uint32_t*> words) {
  for (uint32_t* word : words) TRY(blob.ReadUInt32Le(*word));
  return kOk;
}

/// Fills each buffer with as many bytes as stand beside it.
inline Status ReadNumbers(ByteReader& blob, std::initializer_list<std::pair<ByteBuffer*, size_t>> fields) {
  for (const auto& [number, width] : fields) {
    ByteView bytes;
    TRY(blob.ReadView(width, bytes));
    TRY(number->Assign(bytes));
  }
  return kOk;
}

}  // namespace tamble
