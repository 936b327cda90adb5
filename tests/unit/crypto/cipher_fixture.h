#pragma once

#include <numeric>

#include "crypto/crypto_component.h"
#include "support/crypto.h"

namespace tamble {

using Bytes = std::vector<uint8_t>;

inline constexpr CipherDirection kEncrypt = CipherDirection::kEncrypt;
inline constexpr CipherDirection kDecrypt = CipherDirection::kDecrypt;

/// Two AES blocks and four bytes.
inline const ByteView kMessage = AsBytes("Tamble fetches what installers want.");

inline Bytes Counting(size_t length, uint8_t first = 0) {
  Bytes bytes(length);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}
inline Bytes KeyOf(size_t length) { return Counting(length); }
inline Bytes IvOf(size_t length) { return Counting(length, 0xa0); }

/// Runs a message through the held cipher, offering `piece` more bytes in every call and again what a call leaves.
inline std::string RunInPieces(CipherEngine& cipher, ByteView message, size_t piece) {
  constexpr std::string_view kEarlierOutput = {"kept\0", 5};
  ByteBuffer output = BufferOf(kEarlierOutput);
  for (size_t left = 0; piece < message.size() - left;) {
    ByteView offered = message.first(left + piece);
    const size_t count = offered.size();
    REQUIRE_OK(cipher.Process(offered, output, false));
    left = offered.size();
    message = message.subspan(count - left);
  }
  REQUIRE_OK(cipher.Process(message, output, true));
  CHECK(message.empty());
  CHECK(output.StartsWith(kEarlierOutput));
  return ToHex(output.DataAt(kEarlierOutput.size()));
}

/// Checks both directions, in one call and, unless `piece` is 0, in pieces on the same engine.
inline void CheckCipher(EngineId id, CipherParameters parameters, Provider provider, ByteView plaintext,
                        ByteView ciphertext, size_t piece = 0) {
  CryptoComponent holder;
  for (const size_t length : {kMaxSize, piece}) {
    if (length == 0) continue;
    parameters.direction = kEncrypt;
    REQUIRE_OK(holder.CreateCipher(id, parameters, provider));
    CHECK_EQ(RunInPieces(*holder.Cipher(), plaintext, length), ToHex(ciphertext));
    parameters.direction = kDecrypt;
    REQUIRE_OK(holder.CreateCipher(id, parameters, provider));
    CHECK_EQ(RunInPieces(*holder.Cipher(), ciphertext, length), ToHex(plaintext));
  }
}

}  // namespace tamble
