/*
 * Writes and strips the padding of a last block, where each scheme but kZeros ends in a byte with
 * the count.
 */
#include "crypto/cipher/padding.h"

#include "crypto/crypto_status.h"
#include "crypto/random.h"

namespace tamble {

Status PadBlock(MutableByteView bytes, CipherPadding padding) {
  const auto count = static_cast<uint8_t>(bytes.size());
  std::fill(bytes.begin(), bytes.end(), padding == CipherPadding::kPkcs7 ? count : 0);
  // Five PKCS #7 bytes are 05 05 05 05 05; the other counted schemes set only this last byte to 5.
  if (EndsInLengthByte(padding)) bytes.back() = count;
  return padding == CipherPadding::kRandomAndLength ? FillRandom(bytes.first(bytes.size() - 1)) : kOk;
}

Status UnpadBlock(ByteView& message, CipherPadding padding, size_t blockLength) {
  if (padding == CipherPadding::kZeros) {
    while (!message.empty() && message.back() == 0) message = message.first(message.size() - 1);
  } else if (EndsInLengthByte(padding)) {
    // Bounding by the message size keeps the subtraction below from wrapping.
    const size_t longest = std::min<size_t>(message.size(), blockLength > INT8_MAX ? UINT8_MAX : INT8_MAX);
    if (message.empty() || message.back() > longest) return kBadCipherPadding;
    message = message.first(message.size() - message.back());
  }
  return kOk;
}

}  // namespace tamble
