/*
 * Produces the Salsa20 keystream, or that of XSalsa20 when `extended` is set. The constructor lays
 * constants and key into a matrix, Start adds the nonce to a copy of it, and Update mixes that
 * copy once per block while counting up. Start has to succeed before Update, since it checks the
 * lengths and sets the input.
 */
#include "crypto/cipher/salsa20.h"

#include <bit>

namespace tamble {
namespace {

using Matrix = std::array<uint32_t, 16>;

constexpr size_t kLongKeyLength = 32;
constexpr size_t kNonceLength = 8;
constexpr size_t kExtensionLength = 16;

// Where things lie in the matrix. The constants are on its diagonal.
constexpr uint8_t kKeyWords[8] = {1, 2, 3, 4, 11, 12, 13, 14};
constexpr size_t kNonceWord = 6;
constexpr size_t kCounterWord = 8;
// The words of HSalsa20's result that make the key of XSalsa20.
constexpr uint8_t kSubkeyWords[8] = {0, 5, 10, 15, 6, 7, 8, 9};

void SetNonce(Matrix& matrix, ByteView nonce) {
  // Eight bytes fill words 6 and 7; sixteen also fill 8 and 9, where the counter is otherwise.
  for (size_t i = 0; i < nonce.size() / 4; ++i) matrix[kNonceWord + i] = LoadLE32(&nonce[4 * i]);
}

Matrix Mix(Matrix x, int rounds) {
  static constexpr int kRotations[4] = {7, 9, 13, 18};
  for (int round = 0; round < rounds; round += 2) {
#pragma GCC unroll 32
    for (size_t step = 0; step < 32; ++step) {
      // The words of a column, later of a row, counted from its word on the diagonal.
      const size_t line = step / 4 % 4;
      const auto word = [&](size_t i) -> uint32_t& {
        return step < 16 ? x[4 * ((line + i) % 4) + line] : x[4 * line + (line + i) % 4];
      };
      // Step 0 changes x[4] by x[0] + x[12], rotated by 7. Each step uses the results of earlier
      // ones, so their order matters.
      word(step + 1) ^= std::rotl(word(step) + word(step + 3), kRotations[step % 4]);
    }
  }
  return x;
}

}  // namespace

Salsa20::Salsa20(CipherDirection direction, ByteView key, int rounds, bool extended)
    : MessageCipher(direction), rounds(rounds), extended(extended), keyLength(key.size()) {
  const ByteView constants = AsBytes(keyLength == kLongKeyLength ? "expand 32-byte k" : "expand 16-byte k");
  for (size_t i = 0; i < 4; ++i) keyed[5 * i] = LoadLE32(&constants[4 * i]);
  // A 16-byte key is used twice: word 4 starts again at byte 0.
  for (size_t i = 0; i < std::size(kKeyWords); ++i) keyed[kKeyWords[i]] = LoadLE32(&key[4 * i % keyLength]);
}

Status Salsa20::Start(const MessageSetup& message) {
  if (extended && keyLength != kLongKeyLength) return kBadStreamKeyLength;
  if (message.iv.size() != (extended ? kExtensionLength : 0) + kNonceLength) return kBadNonceLength;
  input = keyed;
  if (extended) {
    SetNonce(input, message.iv.first(kExtensionLength));
    // HSalsa20 takes 20 rounds whatever `rounds` says, and its input is not added to the result.
    const Wiped<Words> mixed = Mix(input, 20);
    // Clears the first 16 nonce bytes out of the counter words.
    input = keyed;
    for (size_t i = 0; i < std::size(kKeyWords); ++i) input[kKeyWords[i]] = mixed[kSubkeyWords[i]];
  }
  SetNonce(input, message.iv.last(kNonceLength));
  // Otherwise the rest of the previous message's block would be used first.
  keystream.Restart();
  return kOk;
}

Status Salsa20::Update(MutableByteView data) {
  keystream.Apply(data, [this](auto& block) {
    const Words mixed = Mix(input, rounds);
    for (size_t i = 0; i < mixed.size(); ++i) StoreLE32(mixed[i] + input[i], &block[4 * i]);
    // The counter has 64 bits, so a low word that wraps to 0 carries into the next.
    if (++input[kCounterWord] == 0) ++input[kCounterWord + 1];
  });
  return kOk;
}

}  // namespace tamble
