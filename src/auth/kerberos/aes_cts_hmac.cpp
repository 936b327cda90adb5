#include "auth/kerberos/aes_cts_hmac.h"

#include "auth/kerberos/kerberos_status.h"
#include "crypto/constant_time.h"

namespace tamble {
namespace {

constexpr size_t kBlockSize = 16;
constexpr uint8_t kZeroIv[kBlockSize] = {};

}  // namespace

Status AesChecksum::Init(const EncTypeInfo& type, KeyUsage usage, ByteView key, KeyPurpose purpose) {
  SecureByteBuffer derived;
  TRY(DeriveUsageKey(type, usage, purpose, key, derived));
  size = type.macSize;
  return hmac.CreateHmac(type.hmac, derived);
}

Status AesCtsStream::Init(const EncTypeInfo& type, KeyUsage usage, ByteView key, CipherDirection newDirection) {
  // The SHA-2 types authenticate the IV and the cipher text, the SHA-1 types the plaintext.
  const bool macCoversCipherText = type.family == EncFamily::kAesSha2;
  direction = newDirection;
  macCoversInput = macCoversCipherText == (direction == CipherDirection::kDecrypt);
  pending.Clear();
  cipher.ReleaseEngine();
  TRY(DeriveUsageKey(type, usage, KeyPurpose::kEncryption, key, encryptionKey));
  TRY(mac.Init(type, usage, key, KeyPurpose::kIntegrity));
  return macCoversCipherText ? mac.Update(kZeroIv, false) : kOk;
}

Status AesCtsStream::Update(ByteView piece, ByteBufferBase& out, bool last) {
  TRY(pending.Append(piece));
  if (cipher.Cipher() == nullptr) {
    if (!last && pending.Length() <= kBlockSize) return kOk;
    // A message of one block has nothing to steal from (RFC 3962, 5).
    TRY(StartCipher(pending.Length() == kBlockSize ? CipherMode::kCbc : CipherMode::kCts));
  }

  const ByteView input = pending.View().first(pending.Length() - (last ? 0 : pending.Length() % kBlockSize));
  const size_t outputStart = out.Length();
  TRY(cipher.Cipher()->Encrypt(input, out, last));
  TRY(mac.Update(macCoversInput ? input : out.DataAt(outputStart), last));
  pending.RemoveFront(input.size());
  return kOk;
}

Status AesCtsStream::StartCipher(CipherMode mode) {
  return cipher.CreateCipher(EngineId::kAes,
                             {.key = encryptionKey, .iv = kZeroIv, .direction = direction, .mode = mode});
}

Status AesEncrypt(const EncTypeInfo& type, ByteView data, ByteView key, KeyUsage usage, ByteBufferBase& out) {
  AesCtsStream stream;
  TRY(stream.Init(type, usage, key, CipherDirection::kEncrypt));
  TRY(stream.Update(data, out, true));
  return out.Append(stream.Mac());
}

Status AesDecrypt(const EncTypeInfo& type, ByteView cipher, ByteView key, KeyUsage usage, ByteBufferBase& data) {
  AesCtsStream stream;
  TRY(stream.Init(type, usage, key, CipherDirection::kDecrypt));
  TRY(stream.Update(cipher.first(cipher.size() - type.macSize), data, true));
  return ConstantTimeEquals(stream.Mac(), cipher.last(type.macSize)) ? kOk : kKerberosIntegrity;
}

}  // namespace tamble
