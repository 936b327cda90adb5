/*
 * Schedules the key once in the constructor and copies the result at each Start, so that messages
 * begin alike and Updates may cut them anywhere.
 */
#include "crypto/cipher/rc4.h"

#include <numeric>

namespace tamble {

Rc4::Rc4(CipherDirection direction, ByteView key) : MessageCipher(direction) {
  auto& s = keyed.permutation;
  std::iota(std::begin(s), std::end(s), 0);
  uint8_t j = 0;
  for (size_t i = 0; i < std::size(s); ++i) {
    j += s[i] + key[i % key.size()];
    std::swap(s[i], s[j]);
  }
}

Status Rc4::Start(const MessageSetup& /*message*/) {
  running = keyed;
  return kOk;
}

Status Rc4::Update(MutableByteView data) {
  auto& [s, i, j] = static_cast<State&>(running);
  for (uint8_t& byte : data) {
    // Both indices are bytes and wrap from 255 to 0.
    j += s[++i];
    std::swap(s[i], s[j]);
    byte ^= s[static_cast<uint8_t>(s[i] + s[j])];
  }
  return kOk;
}

}  // namespace tamble
