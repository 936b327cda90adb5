#include "crypto/hash/internal_hmac.h"

#include "crypto/wiped.h"
#include "framework/table_lookup.h"

namespace tamble {
namespace {

constexpr uint8_t kInnerPad = 0x36;
constexpr uint8_t kOuterPad = 0x5c;

struct HashBlock {
  HashId hash;
  size_t length;
};

// The bytes that each hash takes at a time (RFC 2104's B): a SHA-3 hash takes its rate (FIPS 202, 6.1). MD5 with SHA-1
// and the SHAKE functions have no such HMAC, and are left out.
constexpr HashBlock kBlocks[] = {
    {HashId::kMd2, 16},       {HashId::kMd4, 64},         {HashId::kMd5, 64},         {HashId::kSha1, 64},
    {HashId::kRipemd160, 64}, {HashId::kSha224, 64},      {HashId::kSha256, 64},      {HashId::kSha384, 128},
    {HashId::kSha512, 128},   {HashId::kSha512_224, 128}, {HashId::kSha512_256, 128}, {HashId::kSha3_224, 144},
    {HashId::kSha3_256, 136}, {HashId::kSha3_384, 104},   {HashId::kSha3_512, 72},
};
constexpr size_t kLongestBlock = 144;

/// 0 for a hash that has no HMAC here.
size_t BlockLength(HashId hash) {
  const HashBlock* block = FindRow(kBlocks, &HashBlock::hash, hash);
  return block != nullptr ? block->length : 0;
}

Status StartWithPad(HashId hash, ByteView key, uint8_t pad, HashContext& context) {
  Wiped<std::array<uint8_t, kLongestBlock>> block;
  block.fill(pad);
  XorBytes(block, key);
  context.SelectAlgorithm(hash);
  return context.Update({block.data(), BlockLength(hash)});
}

}  // namespace

Status InternalHmac::Init(HashId hash, ByteView key) {
  afterInnerPad = running = HashContext(HashId::kNone);
  if (BlockLength(hash) == 0) return kOk;  // As with HashContext, it is the first update that fails.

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
