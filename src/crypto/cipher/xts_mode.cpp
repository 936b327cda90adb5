/*
 * Encrypts or decrypts data units in place with XTS. StartUnit encrypts the unit number into the
 * first tweak, and Crypt adds a tweak to each block before and after the data cipher, doubling it
 * from block to block. The member `tweak` carries this position from Update to Finish.
 */
#include "crypto/cipher/xts_mode.h"

namespace tamble {
namespace {

// Multiplies by x in GF(2^128), on a little-endian number.
void XtsMultiplyAlpha(AesBlock& tweak) {
  const uint64_t low = LoadLE64(&tweak[0]);
  const uint64_t high = LoadLE64(&tweak[8]);
  // The bit shifted out at the top returns as 0x87: a tweak with bit 127 alone becomes 0x87.
  StoreLE64(low << 1 ^ (high >> 63) * 0x87, &tweak[0]);
  StoreLE64(high << 1 | low >> 63, &tweak[8]);
}

void AddTweaks(MutableByteView blocks, AesBlock& tweak) {
  for (; !blocks.empty(); blocks = blocks.subspan(kAesBlockLength)) {
    XorBytes(blocks, tweak);
    XtsMultiplyAlpha(tweak);
  }
}

}  // namespace

Status XtsMode::Start(const MessageSetup& message) {
  // Units are cut to whole blocks: 520 bytes become 512.
  unitLength = message.dataUnitLength - message.dataUnitLength % kAesBlockLength;
  return StartUnit(message.firstDataUnit);
}

Status XtsMode::Update(MutableByteView data) {
  for (; data.size() >= unitLength; data = data.subspan(unitLength)) {
    TRY(Crypt(data.first(unitLength), tweak));
    TRY(StartUnit(unit + 1));
  }
  return Crypt(data, tweak);
}

Status XtsMode::Finish(MutableByteView data, ByteBufferBase& /*tag*/) {
  const MutableByteView tail = data.last(data.size() % kAesBlockLength);
  if (tail.empty()) return Update(data);
  if (data.size() < kAesBlockLength) return kPartialBlock;
  // For 40 bytes the tail has 8 and the head 16, leaving one whole block to pair with the tail.
  const size_t headLength = data.size() - tail.size() - kAesBlockLength;
  TRY(Update(data.first(headLength)));

  const MutableByteView lastWhole = data.subspan(headLength, kAesBlockLength);
  Wiped<AesBlock> following = tweak;
  XtsMultiplyAlpha(following);
  // Decryption takes these two tweaks in swapped order, because stealing exchanged the last two
  // ciphertext blocks.
  TRY(Crypt(lastWhole, encrypting ? tweak : following));
  std::swap_ranges(tail.begin(), tail.end(), lastWhole.begin());
  return Crypt(lastWhole, encrypting ? following : tweak);
}

Status XtsMode::StartUnit(uint64_t number) {
  unit = number;
  StoreLE(unit, tweak);
  return tweakCipher->Encrypt(tweak);
}

// Advances `runningTweak` past the blocks.
Status XtsMode::Crypt(MutableByteView blocks, AesBlock& runningTweak) {
  // The first pass advances the tweak, so the second needs a copy from the start.
  Wiped<AesBlock> again = runningTweak;
  AddTweaks(blocks, runningTweak);
  TRY(encrypting ? dataCipher->Encrypt(blocks) : dataCipher->Decrypt(blocks));
  AddTweaks(blocks, again);
  return kOk;
}

}  // namespace tamble
