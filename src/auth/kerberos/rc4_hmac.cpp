#include "auth/kerberos/rc4_hmac.h"

#include "auth/kerberos/kerberos_status.h"
#include "crypto/constant_time.h"
#include "crypto/crypto_component.h"

namespace tamble {
namespace {

/// This type numbers a few usages in its own way (RFC 4757, 3).
uint32_t Rc4HmacUsage(KeyUsage usage) {
  constexpr uint32_t kSignWrapToken = 13;
  if (usage == KeyUsage::kAcceptorSign) return kSignWrapToken;
  const bool isReply = usage == KeyUsage::kAsReply || usage == KeyUsage::kTgsReplyUnderSubkey;
  return static_cast<uint32_t>(isReply ? KeyUsage::kTgsReply : usage);
}

Status DeriveMacKey(ByteView key, KeyUsage usage, ByteBufferBase& macKey) {
  uint8_t number[sizeof(uint32_t)];
  StoreLE(Rc4HmacUsage(usage), number);
  return HmacOneShot(EngineId::kHmacMd5, key, number, macKey);
}

/// Each message has a key stream of its own, chosen by its checksum.
Status Rc4Cipher(ByteView macKey, ByteView checksum, ByteView input, ByteBufferBase& out) {
  SecureByteBuffer streamKey;
  TRY(HmacOneShot(EngineId::kHmacMd5, macKey, checksum, streamKey));
  CryptoComponent rc4;
  TRY(rc4.CreateCipher(EngineId::kRc4, {.key = streamKey}));
  return rc4.Cipher()->Encrypt(input, out);
}

}  // namespace

Status Rc4StringToKey(ByteView password, ByteBufferBase& key) { return HashOneShot(EngineId::kMd4, password, key); }

Status Rc4HmacEncrypt(const EncTypeInfo& /*type*/, ByteView data, ByteView key, KeyUsage usage, ByteBufferBase& out) {
  SecureByteBuffer macKey;
  ByteBuffer checksum;
  TRY(DeriveMacKey(key, usage, macKey));
  TRY(HmacOneShot(EngineId::kHmacMd5, macKey, data, checksum));
  TRY(out.Append(checksum));
  return Rc4Cipher(macKey, checksum, data, out);
}

Status Rc4HmacDecrypt(const EncTypeInfo& type, ByteView cipher, ByteView key, KeyUsage usage, ByteBufferBase& data) {
  const ByteView checksum = cipher.first(type.macSize);
  SecureByteBuffer macKey;
  SecureByteBuffer expected;
  TRY(DeriveMacKey(key, usage, macKey));
  TRY(Rc4Cipher(macKey, checksum, cipher.subspan(type.macSize), data));
  TRY(HmacOneShot(EngineId::kHmacMd5, macKey, data, expected));
  return ConstantTimeEquals(checksum, expected) ? kOk : kKerberosIntegrity;
}

}  // namespace tamble
