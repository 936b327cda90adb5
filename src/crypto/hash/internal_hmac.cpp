#include "crypto/hash/internal_hmac.h"

#include "crypto/wiped.h"

namespace tamble {
namespace {

constexpr uint8_t kInnerPad = 0x36;
constexpr uint8_t kOuterPad = 0x5c;

size_t BlockLength(HashId hash) {
  return hash == HashId::kSha512 || hash == HashId::kSha384 ? Sha512::kBlockLength : Sha256::kBlockLength;
}

Status StartWithPad(HashId hash, ByteView key, uint8_t pad, HashContext& context) {
  Wiped<std::array<uint8_t, Sha512::kBlockLength>> block;
  block.fill(pad);
  XorBytes(block, key);
  context.SelectAlgorithm(hash);
  return context.Update({block.data(), BlockLength(hash)});
}

}  // namespace

Status InternalHmac::Init(HashId hash, ByteView key) {
  afterInnerPad = running = HashContext(HashId::kNone);
  if (HashDigestLength(hash) == 0) return kOk;  // As with HashContext, it is the first update that fails.

  SecureByteBuffer hashedKey;
  if (key.size() > BlockLength(hash)) {
    TRY(HashContext(hash).Digest(key, hashedKey));
    key = hashedKey;
  }
  TRY(StartWithPad(hash, key, kInnerPad, afterInnerPad));
  TRY(StartWithPad(hash, key, kOuterPad, afterOuterPad));
  return Reset();
}

Status InternalHmac::Update(ByteView data, bool final) {
  TRY(Update(data));
  return final ? Finish() : kOk;
}

Status InternalHmac::Reset() {
  running = afterInnerPad;
  return kOk;
}

Status InternalHmac::Finish() {
  TRY(running.Final());
  result = afterOuterPad;
  TRY(result.Update(running.Output()));
  TRY(result.Final());
  return Reset();
}

Status InternalHmac::Compute(ByteView data, ByteBufferBase& out) {
  TRY(Reset());
  TRY(Update(data, true));
  return out.Assign(Mac());
}

}  // namespace tamble
