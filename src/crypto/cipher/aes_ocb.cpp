/*
 * Encrypts and authenticates in one pass: each block is masked with a running offset before and
 * after the block cipher, and a checksum of the plaintext goes into the tag. The constructor
 * derives the table of masks from the key alone; Start derives the first offset from the nonce and
 * hashes the additional data. Update carries the offset, block number and checksum from call to
 * call, and Finish handles a partial last block.
 */
#include "crypto/cipher/aes_ocb.h"

#include <bit>

namespace tamble {
namespace {

constexpr size_t kStar = 0;
constexpr size_t kDollar = 1;
constexpr size_t kFirstStep = 2;

// Multiplies by x in GF(2^128), on a big-endian number.
AesBlock Double(AesBlock block) {
  const uint64_t high = LoadBE64(&block[0]);
  const uint64_t low = LoadBE64(&block[8]);
  StoreBE64(high << 1 | low >> 63, &block[0]);
  // The bit shifted out at the top is folded back in as 0x87, which reduces by x^128 + x^7 + x^2 +
  // x + 1.
  StoreBE64(low << 1 ^ (high >> 63) * 0x87, &block[8]);
  return block;
}

AesBlock Xor(AesBlock block, ByteView bytes) {
  XorBytes(block, bytes);
  return block;
}

// A partial block followed by a one bit and zeros.
AesBlock Padded(ByteView partial) {
  AesBlock block = Xor({}, partial);
  // Needs fewer than 16 bytes, or the marker would land outside the block. Three bytes put it at
  // index 3, with twelve zeros after it.
  block[partial.size()] = 0x80;
  return block;
}

}  // namespace

AesOcb::AesOcb(CipherDirection direction, ByteView key) : MessageCipher(direction), aes(key) {
  doublings[kStar] = Encrypted({});
  for (size_t i = 1; i < doublings.size(); ++i) doublings[i] = Double(doublings[i - 1]);
}

Status AesOcb::Start(const MessageSetup& message) {
  if (message.iv.size() >= kAesBlockLength) return kBadIvLength;
  // Set before FirstOffset, which encodes the tag length into the nonce block.
  tagLength = message.tagLength;
  offset = FirstOffset(message.iv);
  aadHash = HashAad(message.aad);
  checksum.fill(0);
  blocks = 0;
  return kOk;
}

Status AesOcb::Update(MutableByteView data) {
  for (; !data.empty(); data = data.subspan(kAesBlockLength)) {
    XorBytes(offset, OffsetStep(++blocks));
    // The checksum covers plaintext, hence before the cipher here and after it when decrypting.
    if (encrypting) XorBytes(checksum, data);
    XorBytes(data, offset);
    if (encrypting) {
      aes.EncryptBlock(data.data());
    } else {
      aes.DecryptBlock(data.data());
    }
    XorBytes(data, offset);
    if (!encrypting) XorBytes(checksum, data);
  }
  return kOk;
}

Status AesOcb::Finish(MutableByteView data, ByteBufferBase& tag) {
  // For 37 bytes the tail is 5, and Update gets the 32 before it.
  const MutableByteView tail = data.last(data.size() % kAesBlockLength);
  TRY(Update(data.first(data.size() - tail.size())));
  if (!tail.empty()) {
    XorBytes(offset, doublings[kStar]);
    if (encrypting) XorBytes(checksum, Padded(tail));
    // The encrypted offset serves as a keystream, so the tail keeps its length and both directions
    // use the forward cipher.
    XorBytes(tail, Encrypted(offset));
    if (!encrypting) XorBytes(checksum, Padded(tail));
  }
  const AesBlock computed = Xor(Encrypted(Xor(Xor(checksum, offset), doublings[kDollar])), aadHash);
  return SettleTag(ByteView(computed).first(tagLength), tag);
}

AesBlock AesOcb::Encrypted(AesBlock block) const {
  aes.EncryptBlock(block.data());
  return block;
}

// RFC 7253, 4.2: the nonce's last six bits say where the offset starts in the stretched encryption of the others.
AesBlock AesOcb::FirstOffset(ByteView nonce) const {
  // The tag's bits modulo 128 fill the upper seven bits: 12 bytes give 96, stored as 0xC0, and 16
  // bytes give 0. The lowest bit stays free for the marker before a 15-byte nonce.
  AesBlock block{static_cast<uint8_t>(tagLength * 8 % 128 << 1)};
  block[kAesBlockLength - 1 - nonce.size()] |= 1;
  std::copy(nonce.begin(), nonce.end(), block.end() - nonce.size());
  const size_t bottom = block.back() % 64;
  block.back() -= bottom;
  aes.EncryptBlock(block.data());

  const auto stretch = [&](size_t i) { return i < block.size() ? block[i] : block[i - 16] ^ block[i - 15]; };
  AesBlock first;
  for (size_t i = 0; i < first.size(); ++i) {
    // Shifts left by `bottom` bits. With 11, the first byte joins the low five bits of byte 1 to
    // the top three of byte 2. The highest index read is 23.
    first[i] = static_cast<uint8_t>((stretch(i + bottom / 8) << 8 | stretch(i + bottom / 8 + 1)) >> (8 - bottom % 8));
  }
  return first;
}

AesBlock AesOcb::HashAad(ByteView aad) const {
  AesBlock sum{};
  Wiped<AesBlock> aadOffset;
  for (uint64_t number = 1; aad.size() >= kAesBlockLength; ++number, aad = aad.subspan(kAesBlockLength)) {
    XorBytes(aadOffset, OffsetStep(number));
    XorBytes(sum, Encrypted(Xor(aadOffset, aad)));
  }
  if (!aad.empty()) XorBytes(sum, Encrypted(Xor(Xor(aadOffset, doublings[kStar]), Padded(aad))));
  return sum;
}

const AesBlock& AesOcb::OffsetStep(uint64_t blockNumber) const {
  // Block 4 has two trailing zero bits and so takes L_2. Numbers must start at 1, since 0 would
  // index past the table.
  return doublings[kFirstStep + std::countr_zero(blockNumber)];
}

}  // namespace tamble
