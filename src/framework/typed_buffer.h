#pragma once

#include "framework/byte_buffer.h"
#include "framework/object_array.h"

namespace tamble {

/// Bytes with a number that says what they are, such as an extension and its type.
struct TypedBuffer {
  Status CopyFrom(const TypedBuffer& other) {
    tag = other.tag;
    return bytes.Assign(other.bytes);
  }

  int32_t tag = 0;
  ByteBuffer bytes;
};

using TypedBufferList = ObjectArray<TypedBuffer>;

}  // namespace tamble
