/*
 * Pads messages with OAEP before the public operation and removes that padding after the private
 * one. Both directions lay an OaepBlock over one buffer and mask seed and DB in place, each with a
 * mask made from the other. Decryption therefore applies the two masks in the opposite order, then
 * checks the whole DB before it decides anything.
 */
#include "pk/rsa_oaep.h"

#include "crypto/constant_time.h"
#include "pk/mgf1.h"
#include "pk/rsa_operations.h"

namespace tamble {
namespace {

std::string_view OrSha1(std::string_view hashName) { return hashName.empty() ? "SHA1" : hashName; }

// A block is 00, the seed and DB; DB is the label's hash, zeros, 01 and the message.
struct OaepBlock {
  // Both are views into `block`, which must not be resized while they are used. With 256 bytes and
  // a 32-byte hash, the seed takes bytes 1 to 32 and DB the other 223.
  OaepBlock(ByteBuffer& block, size_t hashLength)
      : seed(block.MutableView().subspan(1, hashLength)), db(block.MutableView().subspan(1 + hashLength)) {}

  static size_t Overhead(size_t hashLength) { return 2 * hashLength + 2; }

  MutableByteView seed;
  MutableByteView db;
};

}  // namespace

Status RsaOaepEncrypt(RsaKey& key, ByteView data, const RsaEncryptionScheme& scheme, ByteBuffer& out) {
  ByteBuffer labelHash;
  TRY(HashPieces(OrSha1(scheme.oaepHashName), {scheme.label}, labelHash));
  // With a 256-byte block and SHA1 the overhead is 2 * 20 + 2 = 42, which leaves 214 bytes for the
  // message.
  if (data.size() + OaepBlock::Overhead(labelHash.Length()) > key.BlockLength()) return kRsaMessageTooLong;

  SecureByteBuffer block;
  // These zeros also hold the places of the seed and the label's hash, which are written over them
  // below.
  TRY(block.AppendRepeated(key.BlockLength() - data.size() - 1, 0));
  TRY(block.AppendAll({'\1', data}));
  const auto [seed, db] = OaepBlock(block, labelHash.Length());
  std::copy(labelHash.begin(), labelHash.end(), db.begin());
  TRY(FillRandomFromKeySource(key, seed));
  // DB is masked from the plain seed, and the seed then from the masked DB. Swapping the two would
  // make a block that RsaOaepDecrypt cannot undo.
  TRY(Mgf1(seed, OrSha1(scheme.mgf1HashName), db));
  TRY(Mgf1(db, OrSha1(scheme.mgf1HashName), seed));
  return RsaPublicOp(key, block, out);
}

Status RsaOaepDecrypt(const RsaKey& key, ByteView data, const RsaEncryptionScheme& scheme, ByteBuffer& out) {
  ByteBuffer labelHash;
  TRY(HashPieces(OrSha1(scheme.oaepHashName), {scheme.label}, labelHash));
  if (OaepBlock::Overhead(labelHash.Length()) > key.BlockLength()) return kRsaModulusTooShort;

  SecureByteBuffer block;
  TRY(RsaPrivateBlock(key, data, block));
  const auto [seed, db] = OaepBlock(block, labelHash.Length());
  TRY(Mgf1(db, OrSha1(scheme.mgf1HashName), seed));
  TRY(Mgf1(seed, OrSha1(scheme.mgf1HashName), db));

  // Faults are gathered in one word without a branch, so the time does not tell which check
  // failed.
  uint32_t faults = block.View().front();
  for (size_t i = 0; i < labelHash.Length(); ++i) faults |= db[i] ^ labelHash.View()[i];
  uint32_t messageAt = 0;
  for (auto i = static_cast<uint32_t>(labelHash.Length()); i < db.size(); ++i) {
    // All ones just at the first byte after the label's hash that is not zero, which has to be 01.
    // Storing i + 1 keeps 0 free for "not found": a 01 at index 25 gives 26, where the message
    // starts.
    const uint32_t isFirstNonZero = ct::IsZero(messageAt) & ~ct::IsZero(db[i]);
    faults |= isFirstNonZero & (db[i] ^ 1);
    messageAt |= isFirstNonZero & (i + 1);
  }
  if ((faults | ct::IsZero(messageAt)) != 0) return kRsaBadBlock;
  return out.Append(db.subspan(messageAt));
}

}  // namespace tamble
