/*
 * Derives 32 subkeys from a CAST-128 key and runs its 12 or 16 Feistel rounds on one block in
 * place. The constructor sends the key bytes through two tables of byte positions, which Tap turns
 * into S-box lookups, and the subkeys stay fixed afterwards. In each round, Feistel combines one
 * half with a masking and a rotating subkey. Encryption and decryption share those rounds and
 * differ just in the order in which they take the subkeys.
 */
#include "crypto/cipher/cast5.h"

#include <algorithm>
#include <bit>

#include "crypto/cipher/cast5_tables.h"

namespace tamble {
namespace {

constexpr size_t kLongestShortKey = 10;

// S-box `number`, 1 to 8.
uint32_t Box(size_t number, uint8_t index) { return kCast5Boxes[(number - 1) * 256 + index]; }

// The key schedule (RFC 2144, 2.4) works on the bytes x0 to xF, here 0x00 to 0x0f, and z0 to zF, here 0x10 to 0x1f.
using ScheduleBytes = std::array<uint8_t, 32>;

// The bytes that index S5, S6, S7, S8 and one more box.
using Taps = std::array<uint8_t, 5>;

// The word at `target` becomes the word at `source` plus the taps.
struct Assignment {
  uint8_t target;
  uint8_t source;
  Taps taps;
};

constexpr Assignment kAssignments[2][4] = {
    {{0x10, 0x00, {0x0d, 0x0f, 0x0c, 0x0e, 0x08}},
     {0x14, 0x08, {0x10, 0x12, 0x11, 0x13, 0x0a}},
     {0x18, 0x0c, {0x17, 0x16, 0x15, 0x14, 0x09}},
     {0x1c, 0x04, {0x1a, 0x19, 0x1b, 0x18, 0x0b}}},
    {{0x00, 0x18, {0x15, 0x17, 0x14, 0x16, 0x10}},
     {0x04, 0x10, {0x00, 0x02, 0x01, 0x03, 0x12}},
     {0x08, 0x14, {0x07, 0x06, 0x05, 0x04, 0x11}},
     {0x0c, 0x1c, {0x0a, 0x09, 0x0b, 0x08, 0x13}}},
};
// The box for the fifth tap of each assignment in a row. For subkeys the constructor passes 5 to 8
// in turn instead.
constexpr size_t kAssignmentBoxes[4] = {7, 8, 5, 6};

constexpr Taps kSubkeyTaps[16] = {
    {0x18, 0x19, 0x17, 0x16, 0x12}, {0x1a, 0x1b, 0x15, 0x14, 0x16}, {0x1c, 0x1d, 0x13, 0x12, 0x19},
    {0x1e, 0x1f, 0x11, 0x10, 0x1c}, {0x03, 0x02, 0x0c, 0x0d, 0x08}, {0x01, 0x00, 0x0e, 0x0f, 0x0d},
    {0x07, 0x06, 0x08, 0x09, 0x03}, {0x05, 0x04, 0x0a, 0x0b, 0x07}, {0x13, 0x12, 0x1c, 0x1d, 0x19},
    {0x11, 0x10, 0x1e, 0x1f, 0x1c}, {0x17, 0x16, 0x18, 0x19, 0x12}, {0x15, 0x14, 0x1a, 0x1b, 0x16},
    {0x08, 0x09, 0x07, 0x06, 0x03}, {0x0a, 0x0b, 0x05, 0x04, 0x07}, {0x0c, 0x0d, 0x03, 0x02, 0x08},
    {0x0e, 0x0f, 0x01, 0x00, 0x0d},
};

uint32_t Tap(const ScheduleBytes& bytes, const Taps& taps, size_t lastBox) {
  return Box(5, bytes[taps[0]]) ^ Box(6, bytes[taps[1]]) ^ Box(7, bytes[taps[2]]) ^ Box(8, bytes[taps[3]]) ^
         Box(lastBox, bytes[taps[4]]);
}

}  // namespace

Cast5::Cast5(ByteView key) : rounds(key.size() <= kLongestShortKey ? 12 : 16) {
  Wiped<ScheduleBytes> bytes;
  std::copy(key.begin(), key.end(), bytes.begin());
  // Even groups rewrite z from x and odd groups x from z, so each continues from the bytes the one
  // before it left. Groups 4 to 7 reuse the taps of groups 0 to 3 on these later bytes and give
  // the rotating subkeys.
  for (size_t group = 0; group < subkeys.size() / 4; ++group) {
    for (size_t i = 0; i < 4; ++i) {
      const auto& [target, source, taps] = kAssignments[group % 2][i];
      // The order counts, because an assignment taps bytes that the ones before it have just
      // written: the second, for 0x14, already reads the new 0x10 to 0x13.
      StoreBE32(LoadBE32(&bytes[source]) ^ Tap(bytes, taps, kAssignmentBoxes[i]), &bytes[target]);
    }
    for (size_t i = 0; i < 4; ++i) subkeys[4 * group + i] = Tap(bytes, kSubkeyTaps[4 * (group % 4) + i], 5 + i);
  }
}

void Cast5::EncryptBlock(uint8_t* block) const {
  Halves halves = Halves::Load(block);
  for (size_t round = 0; round < rounds; ++round) halves = {halves.right, halves.left ^ Feistel(round, halves.right)};
  // The loop swaps the halves after the last round too. Storing them crosswise undoes that, which
  // lets decryption use the same loop with the rounds reversed.
  Halves{halves.right, halves.left}.Store(block);
}

void Cast5::DecryptBlock(uint8_t* block) const {
  Halves halves = Halves::Load(block);
  for (size_t round = rounds; round-- > 0;) halves = {halves.right, halves.left ^ Feistel(round, halves.right)};
  Halves{halves.right, halves.left}.Store(block);
}

uint32_t Cast5::Feistel(size_t round, uint32_t half) const {
  // A rotating subkey counts modulo 32, so 0x25 turns the word by 5 bits.
  const auto substitute = [rotation = static_cast<int>(subkeys[16 + round] % 32)](uint32_t masked) {
    const uint32_t word = std::rotl(masked, rotation);
    return std::array{Box(1, ByteOf(word, 3)), Box(2, ByteOf(word, 2)), Box(3, ByteOf(word, 1)),
                      Box(4, ByteOf(word, 0))};
  };
  const uint32_t mask = subkeys[round];
  // Three round functions alternate, each with its own order of adding, subtracting and XOR,
  // modulo 2^32. Round 4, for example, takes the second.
  if (round % 3 == 0) {
    const auto [a, b, c, d] = substitute(mask + half);
    return (a ^ b) - c + d;
  }
  if (round % 3 == 1) {
    const auto [a, b, c, d] = substitute(mask ^ half);
    return (a - b + c) ^ d;
  }
  const auto [a, b, c, d] = substitute(mask - half);
  return ((a + b) ^ c) - d;
}

}  // namespace tamble
