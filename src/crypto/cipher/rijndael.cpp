/*
 * Computes Rijndael for blocks of 4, 6 or 8 columns from tables that are built at compile time.
 * The constructor expands the key and then derives the decryption keys from the result, so that
 * order is fixed. Both directions share Round and RunRounds: the tables join byte substitution
 * with column mixing, and the last round uses the plain substitution. Decryption can have the same
 * shape only because InvertRoundKeys has mixed its inner round keys beforehand.
 */
#include "crypto/cipher/rijndael.h"

#include <algorithm>
#include <bit>

#include "crypto/cipher/gf256.h"

// A column is a little-endian word: row 0 is its least significant byte.

namespace tamble {
namespace {

using Substitution = std::array<uint8_t, 256>;

constexpr uint8_t Multiply(unsigned a, unsigned b) { return MultiplyGf256(a, b, 0x11b); }

// The inverse in the field, then an affine map (FIPS 197, 5.1.1). The powers of 3 and of its inverse 0xf6 run through
// all pairs of inverses.
constexpr Substitution kSubstitution = [] {
  // Zero has no inverse and is never reached by the loop, so its entry is set here.
  Substitution box{0x63};
  // `x` and `y` stay inverse to each other, and 255 steps visit every nonzero byte once.
  for (uint8_t i = 0, x = 1, y = 1; i < 255; ++i, x = Multiply(x, 3), y = Multiply(y, 0xf6)) {
    box[x] = y ^ std::rotl(y, 1) ^ std::rotl(y, 2) ^ std::rotl(y, 3) ^ std::rotl(y, 4) ^ 0x63;
  }
  return box;
}();

constexpr Substitution kInverseSubstitution = [] {
  Substitution box{};
  for (size_t x = 0; x < box.size(); ++x) box[kSubstitution[x]] = static_cast<uint8_t>(x);
  return box;
}();

// What one direction does to a byte: in the last round, and with the column mixing, by the row that it is in.
struct RoundTables {
  constexpr RoundTables(const Substitution& box, std::array<uint8_t, 4> mixColumn) : substitute(box) {
    for (size_t x = 0; x < box.size(); ++x) {
      uint32_t column = 0;
      for (size_t row = 0; row < 4; ++row) column |= uint32_t{Multiply(box[x], mixColumn[row])} << (8 * row);
      // A byte from another row contributes the same column, rotated. Forward, byte 0 becomes 0x63
      // and gives 0xa56363c6 in row 0 and 0x6363c6a5 in row 1.
      for (int row = 0; row < 4; ++row) mix[row][x] = std::rotl(column, 8 * row);
    }
  }

  Substitution substitute;
  uint32_t mix[4][256] = {};
};

// The factors are the first column of the mixing matrix, from row 0 down.
constexpr RoundTables kForward(kSubstitution, {2, 1, 1, 3});
constexpr RoundTables kBackward(kInverseSubstitution, {14, 9, 13, 11});

uint32_t SubstituteWord(uint32_t word) {
  uint32_t result = 0;
  for (size_t row = 0; row < 4; ++row) result |= uint32_t{kSubstitution[ByteOf(word, row)]} << (8 * row);
  return result;
}

uint32_t InverseMixColumn(uint32_t column) {
  uint32_t result = 0;
  // The backward table undoes the substitution before it mixes, so substituting first cancels that
  // and leaves the mixing alone.
  for (size_t row = 0; row < 4; ++row) result ^= kBackward.mix[row][kSubstitution[ByteOf(column, row)]];
  return result;
}

// Shifts the rows of `state`, sends every byte through `lookUp` and adds a round key.
template <bool kEncrypt, size_t kColumns, typename LookUp>
[[gnu::always_inline]] inline std::array<uint32_t, kColumns> Round(const std::array<uint32_t, kColumns>& state,
                                                                   const uint32_t* key, LookUp lookUp) {
  // A new column draws on up to four old ones, so the state cannot be changed in place.
  std::array<uint32_t, kColumns> next;
#pragma GCC unroll 8
  for (size_t column = 0; column < kColumns; ++column) {
    next[column] = key[column];
#pragma GCC unroll 4
    for (size_t row = 0; row < 4; ++row) {
      // Blocks of 8 columns shift their rows by 0, 1, 3 and 4; the smaller ones by 0, 1, 2 and 3.
      const size_t shift = kColumns == 8 && row > 1 ? row + 1 : row;
      // Decryption shifts the other way. Adding `kColumns - shift` avoids a negative index.
      const size_t source = (column + (kEncrypt ? shift : kColumns - shift)) % kColumns;
      next[column] ^= lookUp(row, ByteOf(state[source], row));
    }
  }
  return next;
}

template <bool kEncrypt, size_t kColumns>
void RunRounds(const uint32_t* keys, size_t rounds, uint8_t* block) {
  static constexpr const RoundTables& kTables = kEncrypt ? kForward : kBackward;
  std::array<uint32_t, kColumns> state;
#pragma GCC unroll 8
  for (size_t i = 0; i < kColumns; ++i) state[i] = LoadLE32(block + 4 * i) ^ keys[i];
  for (size_t round = 1; round < rounds; ++round) {
    state = Round<kEncrypt>(state, keys + round * kColumns, [](size_t row, uint8_t x) { return kTables.mix[row][x]; });
  }
  state = Round<kEncrypt>(state, keys + rounds * kColumns,
                          [](size_t row, uint8_t x) { return uint32_t{kTables.substitute[x]} << (8 * row); });
#pragma GCC unroll 8
  for (size_t i = 0; i < kColumns; ++i) StoreLE32(state[i], block + 4 * i);
}

// Turns the column count into a template argument, which gives the loops in Round a fixed length
// to unroll.
template <bool kEncrypt>
void CryptBlock(size_t columns, const uint32_t* keys, size_t rounds, uint8_t* block) {
  switch (columns) {
    case 4: return RunRounds<kEncrypt, 4>(keys, rounds, block);
    case 6: return RunRounds<kEncrypt, 6>(keys, rounds, block);
    default: return RunRounds<kEncrypt, 8>(keys, rounds, block);
  }
}

}  // namespace

// The longer of key and block decides: 16 bytes give 10 rounds, 24 give 12 and 32 give 14, the
// most that the key arrays have room for.
Rijndael::Rijndael(ByteView key, size_t blockLength)
    : columns(blockLength / 4), rounds(6 + std::max(key.size(), blockLength) / 4) {
  ExpandKey(key);
  InvertRoundKeys();
}

void Rijndael::EncryptBlock(uint8_t* block) const { CryptBlock<true>(columns, forwardKeys.data(), rounds, block); }

void Rijndael::DecryptBlock(uint8_t* block) const { CryptBlock<false>(columns, backwardKeys.data(), rounds, block); }

void Rijndael::ExpandKey(ByteView key) {
  const size_t keyWords = key.size() / 4;
  for (size_t i = 0; i < keyWords; ++i) forwardKeys[i] = LoadLE32(&key[4 * i]);
  uint8_t roundConstant = 1;
  for (size_t i = keyWords, phase = 0; i < (rounds + 1) * columns; ++i) {
    uint32_t word = forwardKeys[i - 1];
    if (phase == 0) {
      // With row 0 in the low byte, rotating right by 8 moves each byte up one row, and the
      // constant falls on row 0.
      word = SubstituteWord(std::rotr(word, 8)) ^ roundConstant;
      // Doubling in the field lets the constant go on past 0x80, to 0x1b.
      roundConstant = Multiply(roundConstant, 2);
    } else if (keyWords == 8 && phase == 4) {
      // Keys of 32 bytes get a further substitution halfway through each group of eight words,
      // without rotation or constant.
      word = SubstituteWord(word);
    }
    forwardKeys[i] = forwardKeys[i - keyWords] ^ word;
    if (++phase == keyWords) phase = 0;
  }
}

// The keys of the equivalent inverse cipher (FIPS 197, 5.3.5).
void Rijndael::InvertRoundKeys() {
  for (size_t round = 0; round <= rounds; ++round) {
    for (size_t i = 0; i < columns; ++i) {
      const uint32_t word = forwardKeys[(rounds - round) * columns + i];
      // The outer two keys stay as they are, because no column mixing comes between them and the
      // ends of the cipher.
      backwardKeys[round * columns + i] = round == 0 || round == rounds ? word : InverseMixColumn(word);
    }
  }
}

}  // namespace tamble
