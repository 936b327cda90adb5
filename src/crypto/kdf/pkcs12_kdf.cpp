/*
 * Derives keys, IVs and MAC keys from one password and salt, told apart by a diversifier byte.
 * Derive lays out a message of one diversifier block, the stretched salt and the stretched
 * password, hashes it repeatedly for each piece of output, and alters the salt and password blocks
 * between pieces.
 */
#include "crypto/kdf/pkcs12_kdf.h"

#include "crypto/crypto_component.h"
#include "crypto/kdf/iterated_hash.h"

namespace tamble {
namespace {

// Appends `bytes`, repeated to fill up their last block.
Status AppendStretched(ByteView bytes, size_t blockLength, ByteBufferBase& out) {
  MutableByteView added;
  TRY(out.Extend((bytes.size() + blockLength - 1) / blockLength * blockLength, added));
  // Empty input adds no blocks, so the remainder by zero is never taken. At a block length of 64,
  // 8 bytes are repeated eight times, while 70 fill 128 with a second copy cut short.
  for (size_t i = 0; i < added.size(); ++i) added[i] = bytes[i % bytes.size()];
  return kOk;
}

// Adds one and the repeated digest to a block, as big-endian numbers.
void AddDigest(MutableByteView block, ByteView digest) {
  unsigned sum = 1;
  // `sum` carries from byte to byte, starting with the one to be added. A block ending in 00 FF
  // plus a digest ending in 00 01 ends in 01 01. A carry out of the first byte is dropped.
  for (size_t i = block.size(); i-- > 0; sum >>= 8) {
    sum += block[i] + digest[i % digest.size()];
    block[i] = static_cast<uint8_t>(sum);
  }
}

}  // namespace

Status Pkcs12Kdf::Derive(int32_t iterations, uint8_t diversifier, size_t length, ByteBufferBase& out) const {
  if (ProcessSettings::UseFIPSCompliantAPI) return kRefusedInFipsMode;
  CryptoComponent holder;
  TRY(holder.CreateHashByName(hashName));

  SecureByteBuffer widePassword;
  SecureByteBuffer message;
  TRY(BmpPassword(widePassword));
  TRY(message.AppendRepeated(blockLength, diversifier));
  TRY(AppendStretched(salt, blockLength, message));
  TRY(AppendStretched(widePassword, blockLength, message));

  out.Clear();
  SecureByteBuffer digest;
  while (out.Length() < length) {
    TRY(IterateHash(*holder.Hash(), message, iterations, digest));
    TRY(out.Append(digest.View().first(std::min(digest.Length(), length - out.Length()))));
    // Starts at the second block, because the diversifier must stay the same for all pieces.
    for (size_t start = blockLength; start < message.Length(); start += blockLength) {
      AddDigest(message.MutableView().subspan(start, blockLength), digest);
    }
  }
  return kOk;
}

Status Pkcs12Kdf::BmpPassword(ByteBufferBase& out) const {
  out.Clear();
  if (password.empty()) return kOk;
  TRY(out.ResizeZeroed(2 * password.size()));
  // "A1" becomes 00 41 00 31, and the terminator below adds 00 00.
  for (size_t i = 0; i < password.size(); ++i) out.SetByteAt(2 * i + 1, password[i]);
  return out.AppendRepeated(2, 0);
}

}  // namespace tamble
