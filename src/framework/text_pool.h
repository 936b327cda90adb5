#pragma once

#include "framework/byte_buffer.h"

namespace tamble {

/// The texts of a tree's nodes, kept in one buffer so that a node needs no allocation of its own.
class TextPool {
 public:
  struct Ref {
    size_t start = 0;
    size_t length = 0;
  };

  Status Add(std::string_view text, Ref& ref) {
    ref = {bytes.Length(), text.size()};
    return bytes.AppendString(text);
  }

  /// Valid until the next Add().
  std::string_view operator[](Ref ref) const { return TextFrom(bytes.Text(), ref.start).substr(0, ref.length); }

 private:
  SecureByteBuffer bytes;  // Private keys come as JSON and XML too.
};

}  // namespace tamble
