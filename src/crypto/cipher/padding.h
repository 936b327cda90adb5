#pragma once

#include "crypto/cipher_engine.h"

namespace tamble {

constexpr bool AddsBytes(CipherPadding padding) { return padding > CipherPadding::kNone; }
constexpr bool IsKnownPadding(CipherPadding padding) { return padding <= CipherPadding::kRandomAndLength; }
constexpr bool EndsInLengthByte(CipherPadding padding) {
  return AddsBytes(padding) && padding != CipherPadding::kZeros;
}

/// Fills `bytes`, of which there is at least one, with a padding.
Status PadBlock(MutableByteView bytes, CipherPadding padding);

/// Shortens `message` by its padding. Deliberately, only the last byte is looked at, and it may be 0.
Status UnpadBlock(ByteView& message, CipherPadding padding, size_t blockLength);

}  // namespace tamble
