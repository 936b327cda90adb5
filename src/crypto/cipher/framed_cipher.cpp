/*
 * Cuts a message that arrives in calls of varying size into the pieces its cipher accepts, and
 * handles padding and tags around them. Init or Rekey leads to Start, which clears the state of
 * the previous message; Process then sends data to ProcessPart, or to ProcessFinal for the last
 * call. Both append the input to the caller's buffer and transform it there. The status kept in
 * `readiness` guards all of these calls.
 */
#include "crypto/cipher/framed_cipher.h"

#include "crypto/cipher/padding.h"

namespace tamble {

Status FramedCipher::Init(EngineId algorithm, const CipherParameters& parameters) {
  direction = parameters.direction;
  cipher.reset();
  framing = {};
  return readiness = SetUp(algorithm, parameters);
}

Status FramedCipher::Rekey(const MessageParameters& message) {
  if (!cipher) return readiness;
  // A failed Rekey keeps `cipher`, so a later one with good parameters can make the engine ready
  // again.
  return readiness = message.tagLength < 0 ? kBadTagLength : Restart(message);
}

Status FramedCipher::Start(const MessageSetup& message) {
  hasNonce = !message.iv.empty();
  tagLength = message.tagLength;
  pending.Clear();
  lastOutput = nullptr;
  return cipher->Start(message);
}

Status FramedCipher::ResolveTagLength(int32_t& length, int32_t shortest) {
  if (length == 0) length = kDefaultTagLength;
  return length >= shortest && length <= kLongestTag ? kOk : kBadTagLength;
}

Status FramedCipher::Process(ByteView& input, ByteBufferBase& output, bool final) {
  TRY(readiness);
  if (framing.authenticates && !hasNonce) return kBadIvLength;
  const size_t rest = final ? 0 : input.size() % framing.partUnit;
  if (rest != 0 && framing.refusesRest) return lengthRefusal;

  const size_t before = output.Length();
  // The message goes on if the same buffer still has the length the last call left. With 10 bytes
  // there at first and a part of 16, messageStart stays 10 when the next call finds 26; if the
  // caller emptied the buffer in between, it becomes 0.
  if (&output != lastOutput || before != messageEnd) messageStart = before;
  const ByteView taken = input.first(input.size() - rest);
  const Status status = final ? ProcessFinal(taken, output) : ProcessPart(taken, output);
  if (status.Failed()) {
    // A bad or missing tag empties the whole buffer, including what earlier calls decrypted into
    // it. Other failures take back just this call's output.
    output.Truncate(status == kTagMismatch || status == kMissingTag ? 0 : before);
    return status == kPartialBlock ? lengthRefusal : status;
  }
  lastOutput = final ? nullptr : &output;
  messageEnd = output.Length();
  input = input.last(rest);
  return kOk;
}

Status FramedCipher::Encrypt(ByteView input, ByteBufferBase& output, bool final) {
  TRY(readiness);
  // The input is passed by value here, so a rest could not be handed back to the caller and is
  // refused.
  if (!final && input.size() % framing.partUnit != 0) return lengthRefusal;
  return Process(input, output, final);
}

Status FramedCipher::EncryptFinalWithTag(ByteView input, ByteBufferBase& output, bool final) {
  TRY(Encrypt(input, output, final));
  return final ? output.Append(tag) : kOk;
}

Status FramedCipher::DecryptFinalWithTag(ByteView input, ByteBufferBase& output, bool final) {
  TRY(readiness);
  if (!final) return Decrypt(input, output, false);
  // The tag must lie wholly within the input of the final call.
  if (input.size() < tagLength) {
    output.Clear();
    return kTagMismatch;
  }
  TRY(tag.Assign(input.last(tagLength)));
  return Decrypt(input.first(input.size() - tagLength), output, true);
}

Status FramedCipher::ProcessPart(ByteView input, ByteBufferBase& output) {
  if (framing.heldBack > 0 && pending.Length() + input.size() <= framing.heldBack) return pending.Append(input);
  const size_t start = output.Length();
  TRY(output.AppendAll({pending, input}));
  // The held-back bytes must be saved before Truncate drops them. With 16 to hold back, 10 pending
  // and 30 new bytes, 24 go to the cipher and 16 wait.
  TRY(pending.Assign(output.View().last(framing.heldBack)));
  output.Truncate(output.Length() - framing.heldBack);
  return cipher->Update(output.MutableView().subspan(start));
}

Status FramedCipher::ProcessFinal(ByteView input, ByteBufferBase& output) {
  const bool encrypting = direction == CipherDirection::kEncrypt;
  const size_t start = output.Length();
  TRY(output.AppendAll({pending, input}));
  pending.Clear();
  if (encrypting && AddsBytes(framing.padding)) {
    MutableByteView added;
    // With blocks of 16, an input of 20 bytes gets 12 more, and one of 32 gets a full block.
    TRY(output.Extend(framing.blockLength - input.size() % framing.blockLength, added));
    TRY(PadBlock(added, framing.padding));
  }

  const MutableByteView data = output.MutableView().subspan(start);
  if (data.size() % framing.finalUnit != 0) return kPartialBlock;
  hasNonce = false;  // A second message under the same nonce would give away the key of the tags.
  TRY(cipher->Finish(data, tag));
  return encrypting ? kOk : Unpad(output);
}

Status FramedCipher::Unpad(ByteBufferBase& output) const {
  // The padding may have been decrypted by an earlier call, so the view covers all of this
  // message's bytes in the buffer.
  ByteView message = output.DataAt(messageStart);
  TRY(UnpadBlock(message, framing.padding, framing.blockLength));
  output.Truncate(messageStart + message.size());
  return kOk;
}

}  // namespace tamble
