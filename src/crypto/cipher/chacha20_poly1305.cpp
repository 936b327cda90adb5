/*
 * Encrypts with ChaCha20 and authenticates the ciphertext with Poly1305 as the data passes
 * through. Start prepares both for a message, Update takes text, and Finish takes the last text
 * and settles the tag.
 */
#include "crypto/cipher/chacha20_poly1305.h"

namespace tamble {

Status ChaCha20Poly1305::Start(const MessageSetup& message) {
  Wiped<std::array<uint8_t, ChaCha20::kBlockLength>> firstBlock;
  TRY(stream.Start(message));
  // This spends a whole key stream block on the authenticator's key, so the text begins with the
  // next block.
  TRY(stream.Update(firstBlock));
  authenticator.Start(firstBlock);

  raw = message.rawPoly1305;
  aadLength = message.aad.size();
  textLength = 0;
  authenticator.Update(message.aad);
  if (!raw) authenticator.PadToBlock();
  return kOk;
}

Status ChaCha20Poly1305::Update(MutableByteView data) {
  textLength += data.size();
  // The tag covers the ciphertext, so decryption must hash the data before the stream overwrites
  // it, and encryption afterwards.
  if (!encrypting) authenticator.Update(data);
  TRY(stream.Update(data));
  if (encrypting) authenticator.Update(data);
  return kOk;
}

Status ChaCha20Poly1305::Finish(MutableByteView data, ByteBufferBase& tag) {
  if (!encrypting && tag.IsEmpty()) return kMissingTag;
  TRY(Update(data));
  if (!raw) {
    std::array<uint8_t, Poly1305::kBlockLength> lengths;
    StoreLE64(aadLength, &lengths[0]);
    StoreLE64(textLength, &lengths[8]);
    authenticator.PadToBlock();
    authenticator.Update(lengths);
  }
  return SettleTag(authenticator.Finish(), tag);
}

}  // namespace tamble
