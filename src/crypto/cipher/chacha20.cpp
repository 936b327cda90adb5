/*
 * Generates the ChaCha20 key stream and applies it to message data in place. The constructor sets
 * the constant and the key in `input` once, Start adds counter and nonce for each message, and
 * Update makes blocks from `input` as the key stream asks for them. Start must therefore come
 * before the first Update.
 */
#include "crypto/cipher/chacha20.h"

#include <bit>

namespace tamble {
namespace {

using Words = std::array<uint32_t, 16>;

constexpr size_t kKeyWord = 4;
constexpr size_t kCounterWord = 12;

void LoadWords(ByteView bytes, Words& words, size_t first) {
  for (size_t i = 0; i < bytes.size() / 4; ++i) words[first + i] = LoadLE32(&bytes[4 * i]);
}

[[gnu::always_inline]] inline void QuarterRound(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) {
  a += b;
  d = std::rotl(d ^ a, 16);
  c += d;
  b = std::rotl(b ^ c, 12);
  a += b;
  d = std::rotl(d ^ a, 8);
  c += d;
  b = std::rotl(b ^ c, 7);
}

void MakeBlock(const Words& input, uint8_t* block) {
  Words x = input;
  for (int doubleRound = 0; doubleRound < 10; ++doubleRound) {
#pragma GCC unroll 4
    for (size_t i = 0; i < 4; ++i) QuarterRound(x[i], x[4 + i], x[8 + i], x[12 + i]);
#pragma GCC unroll 4
    for (size_t i = 0; i < 4; ++i) QuarterRound(x[i], x[4 + (i + 1) % 4], x[8 + (i + 2) % 4], x[12 + (i + 3) % 4]);
  }
#pragma GCC unroll 16
  // The rounds alone could be run backwards; adding the input to their result prevents that.
  for (size_t i = 0; i < x.size(); ++i) StoreLE32(x[i] + input[i], block + 4 * i);
}

}  // namespace

ChaCha20::ChaCha20(CipherDirection direction, ByteView key, uint64_t initialCounter)
    : MessageCipher(direction), initialCounter(initialCounter) {
  LoadWords(AsBytes("expand 32-byte k"), input, 0);
  LoadWords(key, input, kKeyWord);
}

Status ChaCha20::Start(const MessageSetup& message) {
  const size_t nonceLength = message.iv.size();
  if (nonceLength != 12 && nonceLength != 8) return kBadNonceLength;
  const size_t nonceWord = input.size() - nonceLength / 4;
  // With a 12-byte nonce, nonceWord is 13 and the next line overwrites this word with the low
  // half, so the order matters. With 8 bytes it is 14, and both halves stay, in words 12 and 13.
  input[kCounterWord] = static_cast<uint32_t>(initialCounter >> 32);
  input[nonceWord - 1] = static_cast<uint32_t>(initialCounter);
  LoadWords(message.iv, input, nonceWord);
  keystream.Restart();
  return kOk;
}

Status ChaCha20::Update(MutableByteView data) {
  keystream.Apply(data, [this](auto& block) {
    MakeBlock(input, block.data());
    ++input[kCounterWord];
  });
  return kOk;
}

}  // namespace tamble
