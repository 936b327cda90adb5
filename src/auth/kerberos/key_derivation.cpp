#include "auth/kerberos/key_derivation.h"

#include <numeric>

#include "auth/kerberos/kerberos_status.h"
#include "crypto/crypto_component.h"
#include "crypto/kdf/pbkdf2.h"
#include "framework/byte_stream.h"

namespace tamble {
namespace {

constexpr size_t kAesBlockSize = 16;
/// The count comes from a message that nobody has authenticated yet.
constexpr uint64_t kMostIterations = 1 << 24;

/// A byte of the endless row of copies of `input`, each rotated 13 bits further to the right than the one before.
uint8_t RotatedCopiesByte(ByteView input, size_t index) {
  constexpr size_t kRotation = 13;
  const size_t bits = 8 * input.size();
  const size_t rotation = kRotation * (index / input.size()) % bits;
  const size_t start = (8 * (index % input.size()) + bits - rotation) % bits;
  const unsigned pair = input[start / 8] << 8 | input[(start / 8 + 1) % input.size()];
  return static_cast<uint8_t>(pair >> (8 - start % 8));
}

/// DR of RFC 3961, 5.1. Its chain of blocks is what CBC makes of the folded label followed by zeros.
Status DeriveRandom(ByteView baseKey, ByteView label, size_t size, ByteBufferBase& out) {
  constexpr uint8_t kZeroIv[kAesBlockSize] = {};
  ByteBuffer blocks;
  TRY(blocks.ResizeZeroed(size));
  NFold(label, blocks.MutableView().first(kAesBlockSize));

  CryptoComponent aes;
  TRY(aes.CreateCipher(EngineId::kAes, {.key = baseKey, .iv = kZeroIv, .mode = CipherMode::kCbc}));
  out.Clear();
  return aes.Cipher()->Encrypt(blocks, out);
}

/// RFC 8009, 3. No key is longer than one HMAC.
Status KdfHmacSha2(EngineId hmac, ByteView baseKey, ByteView label, size_t size, ByteBufferBase& out) {
  ByteStream input;
  TRY(input.WriteUInt32(1));
  TRY(input.WriteBytes(label));
  TRY(input.WriteByte(0));
  TRY(input.WriteUInt32(static_cast<uint32_t>(8 * size)));
  TRY(HmacOneShot(hmac, baseKey, input.View(), out));
  out.Truncate(size);
  return kOk;
}

Status DeriveKey(const EncTypeInfo& type, ByteView baseKey, ByteView label, size_t size, ByteBufferBase& out) {
  return type.family == EncFamily::kAesSha2 ? KdfHmacSha2(type.hmac, baseKey, label, size, out)
                                            : DeriveRandom(baseKey, label, size, out);
}

}  // namespace

void NFold(ByteView input, MutableByteView out) {
  std::fill(out.begin(), out.end(), 0);
  unsigned carry = 0;
  const auto add = [&](size_t index, uint8_t byte) {
    carry += out[index] + byte;
    out[index] = static_cast<uint8_t>(carry);
    carry >>= 8;
  };
  // In ones' complement, what is carried out of the first byte goes into the last.
  for (size_t i = std::lcm(input.size(), out.size()); i-- > 0;) add(i % out.size(), RotatedCopiesByte(input, i));
  while (carry != 0) {
    for (size_t i = out.size(); i-- > 0;) add(i, 0);
  }
}

Status DeriveUsageKey(const EncTypeInfo& type, KeyUsage usage, KeyPurpose purpose, ByteView baseKey,
                      ByteBufferBase& out) {
  uint8_t label[] = {0, 0, 0, 0, static_cast<uint8_t>(purpose)};
  StoreBE32(static_cast<uint32_t>(usage), label);
  return DeriveKey(type, baseKey, label, purpose == KeyPurpose::kEncryption ? type.keySize : type.macKeySize, out);
}

Status AesStringToKey(const EncTypeInfo& type, ByteView password, ByteView salt, ByteView s2kParams,
                      ByteBufferBase& key) {
  if (!s2kParams.empty() && s2kParams.size() != sizeof(uint32_t)) return kUnsupportedEncType;
  const uint64_t iterations = s2kParams.empty() ? type.defaultIterations : LoadBE(s2kParams);
  if (iterations == 0 || iterations > kMostIterations) return kUnsupportedEncType;

  ByteBuffer fullSalt;
  if (type.family == EncFamily::kAesSha2) TRY(fullSalt.AppendWithNul(AsBytes(type.name)));
  TRY(fullSalt.Append(salt));

  SecureByteBuffer stretched;
  TRY(stretched.Resize(type.keySize));
  TRY(Pbkdf2(type.hmac, password, fullSalt, static_cast<int32_t>(iterations), stretched.MutableView()));
  return DeriveKey(type, stretched, AsBytes("kerberos"), type.keySize, key);
}

}  // namespace tamble
