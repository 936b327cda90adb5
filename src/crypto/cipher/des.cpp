/*
 * Runs DES and its triple form on single blocks in place. Permutation and S-box tables are
 * combined at compile time into kPermutedBoxes, so that a round needs just eight lookups, one for
 * each six-bit piece of the subkey. The Des constructor cuts the key into those pieces, and Crypt
 * uses them in either order for both directions. TripleDes chains three Des objects, each with its
 * own subkeys.
 */
#include "crypto/cipher/des.h"

#include <bit>

namespace tamble {
namespace {

// The tables of FIPS 46-3. A row of an S-box is one hexadecimal digit for each column.
constexpr uint64_t kBoxRows[8][4] = {
    {0xe4d12fb83a6c5907, 0x0f74e2d1a6cb9538, 0x41e8d62bfc973a50, 0xfc8249175b3ea06d},
    {0xf18e6b34972dc05a, 0x3d47f28ec01a69b5, 0x0e7ba4d158c6932f, 0xd8a13f42b67c05e9},
    {0xa09e63f51dc7b428, 0xd709346a285ecbf1, 0xd6498f30b12c5ae7, 0x1ad069874fe3b52c},
    {0x7de3069a1285bc4f, 0xd8b56f03472c1ae9, 0xa690cb7df13e5284, 0x3f06a1d8945bc72e},
    {0x2c417ab6853fd0e9, 0xeb2c47d150fa3986, 0x421bad78f9c5630e, 0xb8c71e2d6f09a453},
    {0xc1af92680d34e75b, 0xaf427c9561de0b38, 0x9ef528c3704a1db6, 0x432c95fabe17608d},
    {0x4b2ef08d3c975a61, 0xd0b7491ae35c2f86, 0x14bdc37eaf680592, 0x6bd814a7950fe23c},
    {0xd2846fb1a93e50c7, 0x1fd8a374c56b0e92, 0x7b419ce206adf358, 0x21e74a8dfc90356b},
};
constexpr uint8_t kPermutation[] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
constexpr uint8_t kPermutedChoice1[] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                                        35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                                        46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr uint8_t kPermutedChoice2[] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                        26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                        51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr uint8_t kKeyRotations[] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Picks bits out of a value of `width` bits, of which the most significant is number 1.
constexpr uint64_t PickBits(uint64_t value, int width, ByteView positions) {
  // The first position ends up as the top bit of the result. Position 57 of a 64-bit value, for
  // example, is read by a shift of 7.
  uint64_t result = 0;
  for (const uint8_t position : positions) result = (result << 1) | ((value >> (width - position)) & 1);
  return result;
}

// Each S-box followed by the permutation P.
constexpr auto kPermutedBoxes = [] {
  std::array<std::array<uint32_t, 64>, 8> boxes{};
  for (size_t box = 0; box < 8; ++box) {
    for (size_t input = 0; input < 64; ++input) {
      // The outer two of the six input bits choose the row, the inner four the column. Input 27,
      // or 011011, gives row 1 and column 13, and for the first box the digit there is 5.
      const size_t row = ((input >> 4) & 2) | (input & 1);
      const size_t column = (input >> 1) & 15;
      const uint64_t output = (kBoxRows[box][row] >> (60 - 4 * column)) & 15;
      // The digit goes to the box's own place in the 32-bit word, the first box on top, before P
      // scatters it. No two boxes share an output bit, so Feistel can join the lookups with XOR.
      boxes[box][input] = static_cast<uint32_t>(PickBits(output << (28 - 4 * box), 32, kPermutation));
    }
  }
  return boxes;
}();

// The initial permutation transposes the block as a matrix of bits, which five exchanges between its halves do. Each
// is its own inverse, so the final permutation is the same five backwards.
struct Exchange {
  bool shiftsLeftHalf;
  int distance;
  uint32_t mask;

  void Apply(Halves& halves) const {
    uint32_t& shifted = shiftsLeftHalf ? halves.left : halves.right;
    uint32_t& other = shiftsLeftHalf ? halves.right : halves.left;
    // Swaps the masked bits of `other` with those lying `distance` higher in `shifted`: the
    // difference has a 1 where the two disagree, and flipping both there exchanges them without a
    // temporary copy.
    const uint32_t difference = ((shifted >> distance) ^ other) & mask;
    shifted ^= difference << distance;
    other ^= difference;
  }
};

constexpr Exchange kInitialPermutation[] = {
    {true, 4, 0x0f0f0f0f},  {true, 16, 0x0000ffff}, {false, 2, 0x33333333},
    {false, 8, 0x00ff00ff}, {true, 1, 0x55555555},
};

uint32_t Feistel(uint32_t half, const uint8_t* subkey) {
  uint32_t result = 0;
#pragma GCC unroll 8
  // The rotation stands in for the expansion to 48 bits, as it brings each box's six bits, which
  // overlap with its neighbours', to the bottom. For box 0 it is 5, which puts the last bit of the
  // half in front of the first five. For box 7 it is 33, which std::rotl takes as 1.
  for (int box = 0; box < 8; ++box) result ^= kPermutedBoxes[box][(std::rotl(half, 4 * box + 5) ^ subkey[box]) & 63];
  return result;
}

}  // namespace

Des::Des(ByteView key) {
  constexpr uint64_t kLowBitOfEachHalf = (uint64_t{1} << 28) | 1;
  uint64_t halves = PickBits(LoadBE64(key.data()), 64, kPermutedChoice1);
  for (size_t round = 0; round < 16; ++round) {
    for (int i = 0; i < kKeyRotations[round]; ++i) {
      // Both 28-bit halves of the key rotate left by one within a single word. Their top bits, 27
      // and 55, come back in at bits 0 and 28. Bits pushed above bit 55 are left there, because
      // PickBits with a width of 56 does not read them.
      halves = ((halves << 1) & ~kLowBitOfEachHalf) | ((halves >> 27) & kLowBitOfEachHalf);
    }
    const uint64_t subkey = PickBits(halves, 56, kPermutedChoice2);
    for (size_t box = 0; box < 8; ++box) subkeys[round][box] = (subkey >> (42 - 6 * box)) & 63;
  }
}

void Des::Crypt(uint8_t* block, bool backwards) const {
  Halves halves = Halves::Load(block);
#pragma GCC unroll 5
  for (const Exchange& exchange : kInitialPermutation) exchange.Apply(halves);
  for (size_t round = 0; round < 16; ++round) {
    halves = {halves.right, halves.left ^ Feistel(halves.right, subkeys[backwards ? 15 - round : round])};
  }
  // The last round must not swap the halves, so its swap is undone here. Without this, running the
  // subkeys backwards would not decrypt.
  halves = {halves.right, halves.left};
#pragma GCC unroll 5
  for (size_t i = std::size(kInitialPermutation); i > 0; --i) kInitialPermutation[i - 1].Apply(halves);
  halves.Store(block);
}

// Each Des reads just the first 8 bytes of its view, so the views may run on past their own key. A
// 16-byte key has no third part, and `third` then starts at the front again.
TripleDes::TripleDes(ByteView key)
    : first(key),
      second(key.subspan(Des::kKeyLength)),
      third(key.size() > 2 * Des::kKeyLength ? key.subspan(2 * Des::kKeyLength) : key) {}

void TripleDes::EncryptBlock(uint8_t* block) const {
  // The middle step runs the other way, so with three equal keys the first two steps cancel out
  // and plain DES remains.
  first.EncryptBlock(block);
  second.DecryptBlock(block);
  third.EncryptBlock(block);
}

void TripleDes::DecryptBlock(uint8_t* block) const {
  third.DecryptBlock(block);
  second.EncryptBlock(block);
  first.DecryptBlock(block);
}

}  // namespace tamble
