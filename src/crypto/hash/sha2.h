#pragma once

#include "crypto/hash/merkle_damgard.h"
#include "crypto/hash/sha2_tables.h"

namespace tamble {

/// Eight words cut from the square roots of the primes from number `firstPrime` on.
template <typename Word>
constexpr std::array<Word, 8> SquareRootWords(size_t firstPrime, int shift) {
  std::array<Word, 8> words{};
  for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<Word>(kPrimeSquareRoots[firstPrime + i] >> shift);
  return words;
}

template <typename Word>
struct Sha2Core {
  using State = std::array<Word, 8>;
  static constexpr State kInitialState = SquareRootWords<Word>(0, 64 - 8 * sizeof(Word));
  static constexpr std::endian kByteOrder = std::endian::big;
  static void Compress(State& state, const uint8_t* block);
};

/// SHA-256 and SHA-512 (FIPS 180-4). Their shorter forms differ in the initial state and in how much of it is output.
using Sha256 = MerkleDamgard<Sha2Core<uint32_t>>;
using Sha512 = MerkleDamgard<Sha2Core<uint64_t>>;

inline constexpr Sha256::State kSha224InitialState = SquareRootWords<uint32_t>(8, 0);
inline constexpr Sha512::State kSha384InitialState = SquareRootWords<uint64_t>(8, 0);

/// The initial state of SHA-512/t, which is derived from its `name`, such as "SHA-512/224" (FIPS 180-4, 5.3.6).
Sha512::State TruncatedSha512InitialState(std::string_view name);

}  // namespace tamble
