/*
 * Encrypts or decrypts in place with an AES counter keystream and authenticates the additional
 * data and the ciphertext with GHASH. Start resets the state for each message, Update may follow,
 * and Finish takes the last piece and settles the tag. One ghash serves both the IV and the
 * message, so Start derives the first counter block before it begins the message hash.
 */
#include "crypto/cipher/aes_gcm.h"

namespace tamble {
namespace {

// The last four bytes of a counter block count, and must not come round to where they started.
constexpr size_t kCounterOffset = 12;
constexpr uint64_t kLongestText = uint64_t{UINT32_MAX} * kAesBlockLength;

}  // namespace

AesGcm::AesGcm(CipherDirection direction, ByteView key) : MessageCipher(direction), aes(key) {
  Wiped<AesBlock> hashKey;
  aes.EncryptBlock(hashKey.data());
  ghash.SetKey(hashKey);
}

Status AesGcm::Start(const MessageSetup& message) {
  firstCounterBlock = FirstCounterBlock(message.iv);
  counter = LoadBE32(&firstCounterBlock[kCounterOffset]);
  keystream.Restart();
  tagLength = message.tagLength;
  aadLength = message.aad.size();
  textLength = 0;
  ghash.Start();
  ghash.Update(message.aad);
  ghash.PadToBlock();
  return kOk;
}

Status AesGcm::Update(MutableByteView data) {
  // Subtracting cannot wrap, because textLength never exceeds kLongestText.
  if (data.size() > kLongestText - textLength) return encrypting ? kGcmEncryptionLimit : kGcmDecryptionLimit;
  textLength += data.size();
  // The hash covers ciphertext, so it must run before the keystream when decrypting and after it
  // when encrypting.
  if (!encrypting) ghash.Update(data);
  keystream.Apply(data, [this](AesBlock& block) {
    block = firstCounterBlock;
    // Counting up first keeps the first counter block out of the keystream, as Finish uses it to
    // mask the tag.
    StoreBE32(++counter, &block[kCounterOffset]);
    aes.EncryptBlock(block.data());
  });
  if (encrypting) ghash.Update(data);
  return kOk;
}

Status AesGcm::Finish(MutableByteView data, ByteBufferBase& tag) {
  TRY(Update(data));
  Wiped<AesBlock> computed = firstCounterBlock;
  aes.EncryptBlock(computed.data());
  XorBytes(computed, ghash.Finish(aadLength, textLength));
  return SettleTag(ByteView(computed).first(tagLength), tag);
}

AesBlock AesGcm::FirstCounterBlock(ByteView iv) {
  if (iv.size() == kCounterOffset) {
    AesBlock block{};
    std::copy(iv.begin(), iv.end(), block.begin());
    block.back() = 1;
    return block;
  }
  ghash.Start();
  ghash.Update(iv);
  return ghash.Finish(0, iv.size());
}

}  // namespace tamble
