#pragma once

#include <cstdint>

namespace tamble {

enum class KeyKind : int32_t { kRsa = 0, kDsa = 1, kDh = 2, kEc = 3 };

/// The base of the records in which keys travel. A part is present when its buffer is not empty.
struct KeyParts {
  explicit KeyParts(KeyKind keyKind) : keyKind(keyKind) {}

  KeyKind keyKind;
};

}  // namespace tamble
