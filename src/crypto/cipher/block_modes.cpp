/*
 * Runs a block cipher in place over messages that arrive in pieces. Start loads the IV into
 * `chain`, and CBC, feedback and counter modes then leave there what the next Update continues
 * from. CTR also keeps unused keystream between calls. Ciphertext stealing builds on CBC and
 * rearranges the last two blocks in Finish.
 */
#include "crypto/cipher/block_modes.h"

namespace tamble {

Status BlockMode::Start(const MessageSetup& message) {
  chain.Clear();
  if (message.iv.empty()) return chain.ResizeZeroed(blockLength);
  return message.iv.size() < blockLength ? kBadIvLength : chain.Assign(message.iv.first(blockLength));
}

Status CbcMode::Update(MutableByteView data) {
  // Decrypt takes the last block of the data, so it needs at least one.
  if (data.empty()) return kOk;
  return encrypting ? Encrypt(data) : Decrypt(data);
}

Status CbcMode::Encrypt(MutableByteView data) {
  // Views the chain at first, then each block just encrypted, so nothing is copied until the end.
  ByteView previous = chain;
  for (; !data.empty(); data = data.subspan(blockLength)) {
    const MutableByteView block = data.first(blockLength);
    XorBytes(block, previous);
    TRY(cipher->Encrypt(block));
    previous = block;
  }
  return chain.Assign(previous);
}

// From the end, so that each block still finds the ciphertext before it.
Status CbcMode::Decrypt(MutableByteView data) {
  ByteBuffer nextChain;
  // Saved now, because decrypting in place overwrites this ciphertext, which the next call needs.
  TRY(nextChain.Assign(data.last(blockLength)));
  while (!data.empty()) {
    const MutableByteView block = data.last(blockLength);
    data = data.first(data.size() - blockLength);
    TRY(cipher->Decrypt(block));
    XorBytes(block, data.empty() ? chain.MutableView() : data.last(blockLength));
  }
  return chain.Assign(nextChain);
}

Status CtsMode::Finish(MutableByteView data, ByteBufferBase& /*tag*/) {
  if (data.size() <= blockLength) return kTooShortForStealing;
  // The tail has 1 to blockLength bytes, never none. With 16-byte blocks, 40 bytes split into 32
  // and 8, and 32 into 16 and 16.
  const MutableByteView tail = data.last((data.size() - 1) % blockLength + 1);
  const MutableByteView head = data.first(data.size() - tail.size());
  const MutableByteView lastWhole = head.last(blockLength);
  if (encrypting) {
    TRY(Update(head));
    std::swap_ranges(tail.begin(), tail.end(), lastWhole.begin());
    // After the swap, the block starts with the plaintext tail and ends with the rest of the
    // previous ciphertext. This XOR makes it the CBC input for the tail padded with zeros.
    XorBytes(lastWhole, tail);
    return cipher->Encrypt(lastWhole);
  }
  TRY(cipher->Decrypt(lastWhole));
  // Recovers the tail's plaintext at the front and leaves the stolen ciphertext behind it. The
  // swap then restores the whole previous ciphertext block for Update.
  XorBytes(lastWhole, tail);
  std::swap_ranges(tail.begin(), tail.end(), lastWhole.begin());
  return Update(head);
}

Status FeedbackMode::Update(MutableByteView data) {
  SecureByteBuffer feedback;
  while (!data.empty()) {
    const MutableByteView segment = data.first(std::min(segmentLength, data.size()));
    data = data.subspan(segment.size());
    TRY(feedback.Assign(chain));
    TRY(cipher->Encrypt(feedback.MutableView()));

    for (size_t i = 0; i < segment.size(); ++i) {
      const uint8_t input = segment[i];
      segment[i] ^= feedback.Data()[i];
      // CFB feeds back ciphertext, which is the output when encrypting and the saved input when
      // decrypting. OFB leaves the keystream in place.
      if (feedsBackCiphertext) feedback.Data()[i] = encrypting ? segment[i] : input;
    }
    // The register keeps its length: with one-byte segments and 8-byte blocks, seven old bytes
    // move up and one joins.
    chain.RemoveFront(segmentLength);
    TRY(chain.Append(feedback.View().first(segmentLength)));
  }
  return kOk;
}

Status CtrMode::Start(const MessageSetup& message) {
  // An empty keystream with `used` at 0 makes the next Update refill, so nothing remains from the
  // previous message.
  keystream.Clear();
  used = 0;
  return BlockMode::Start(message);
}

Status CtrMode::Update(MutableByteView data) {
  while (!data.empty()) {
    if (used == keystream.Length()) TRY(Refill(data.size()));
    const size_t count = std::min(data.size(), keystream.Length() - used);
    XorBytes(data, keystream.DataAt(used));
    data = data.subspan(count);
    used += count;
  }
  return kOk;
}

// Many blocks at a time, since a call to the platform's cipher is costly.
Status CtrMode::Refill(size_t wanted) {
  constexpr size_t kBatchLength = 4096;
  // Rounds up to whole blocks: 100 bytes need seven 16-byte blocks, and the 12 bytes left over
  // serve the next Update.
  const size_t blocks = (std::min(wanted, kBatchLength) + blockLength - 1) / blockLength;
  TRY(keystream.Resize(blocks * blockLength));
  used = keystream.Length();  // None of it may be used unless it gets encrypted.
  for (size_t i = 0; i < blocks; ++i) {
    std::copy(chain.begin(), chain.end(), keystream.begin() + i * blockLength);
    IncrementCounterBE(chain.MutableView());
  }
  TRY(cipher->Encrypt(keystream.MutableView()));
  used = 0;
  return kOk;
}

void IncrementCounterBE(MutableByteView counter) {
  // Moves toward the front only while a byte wraps to zero: 00 FF becomes 01 00.
  for (size_t i = counter.size(); i-- > 0;) {
    if (++counter[i] != 0) return;
  }
}

}  // namespace tamble
