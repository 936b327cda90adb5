#include "auth/kerberos/des_cbc_md5.h"

#include <bit>

#include "auth/kerberos/kerberos_status.h"
#include "crypto/constant_time.h"
#include "crypto/crypto_component.h"

namespace tamble {
namespace {

constexpr size_t kBlockSize = 8;
constexpr uint8_t kZeroIv[kBlockSize] = {};

/// The four weak keys and the six pairs of semi-weak ones.
constexpr uint64_t kWeakKeys[] = {
    0x0101010101010101, 0xFEFEFEFEFEFEFEFE, 0xE0E0E0E0F1F1F1F1, 0x1F1F1F1F0E0E0E0E,
    0x011F011F010E010E, 0x1F011F010E010E01, 0x01E001E001F101F1, 0xE001E001F101F101,
    0x01FE01FE01FE01FE, 0xFE01FE01FE01FE01, 0x1FE01FE00EF10EF1, 0xE01FE01FF10EF10E,
    0x1FFE1FFE0EFE0EFE, 0xFE1FFE1FFE0EFE0E, 0xE0FEE0FEF1FEF1FE, 0xFEE0FEE0FEF1FEF1,
};

Status DesCbcCipher(CipherDirection direction, ByteView key, ByteView iv, ByteView input, ByteBufferBase& out) {
  CryptoComponent des;
  TRY(des.CreateCipher(EngineId::kDes, {.key = key, .iv = iv, .direction = direction, .mode = CipherMode::kCbc}));
  return des.Cipher()->Encrypt(input, out);
}

uint8_t ReversedBits(uint8_t byte) {
  unsigned reversed = 0;
  for (int bit = 0; bit < 8; ++bit) reversed = reversed << 1 | (byte >> bit & 1);
  return static_cast<uint8_t>(reversed);
}

/// Adds the low seven bits of each byte to the high seven of a key byte, running to and fro over the key.
void DesFanFold(ByteView text, MutableByteView key) {
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t column = i % kBlockSize;
    if (i / kBlockSize % 2 == 0) {
      key[column] ^= static_cast<uint8_t>(text[i] << 1);
    } else {
      key[kBlockSize - 1 - column] ^= ReversedBits(text[i]);
    }
  }
}

/// Gives every byte odd parity, and steps aside from a weak key.
void DesCorrectKey(MutableByteView key) {
  for (uint8_t& byte : key) byte ^= ~std::popcount(byte) & 1;
  if (std::find(std::begin(kWeakKeys), std::end(kWeakKeys), LoadBE(key)) != std::end(kWeakKeys)) key.back() ^= 0xF0;
}

}  // namespace

Status DesStringToKey(ByteView password, ByteView salt, ByteBufferBase& key) {
  SecureByteBuffer text;
  TRY(text.AssignAll({password, salt}));
  while (text.IsEmpty() || text.Length() % kBlockSize != 0) TRY(text.AppendByte(0));

  SecureByteBuffer folded;
  TRY(folded.ResizeZeroed(kBlockSize));
  DesFanFold(text, folded.MutableView());
  DesCorrectKey(folded.MutableView());

  SecureByteBuffer chain;
  TRY(DesCbcCipher(CipherDirection::kEncrypt, folded, folded, text, chain));
  TRY(key.Assign(chain.View().last(kBlockSize)));
  DesCorrectKey(key.MutableView());
  return kOk;
}

Status DesEncrypt(const EncTypeInfo& type, ByteView data, ByteView key, KeyUsage /*usage*/, ByteBufferBase& out) {
  SecureByteBuffer message;
  TRY(message.Assign(data.first(type.confounderSize)));
  TRY(message.AppendRepeated(type.macSize, 0));
  TRY(message.Append(data.subspan(type.confounderSize)));
  // The padding deliberately spells its own length, except that a whole block of it is zeros.
  const size_t padding = kBlockSize - message.Length() % kBlockSize;
  TRY(message.AppendRepeated(padding, static_cast<uint8_t>(padding % kBlockSize)));

  SecureByteBuffer digest;
  TRY(HashOneShot(EngineId::kMd5, message, digest));
  TRY(message.WriteAt(type.confounderSize, digest));
  return DesCbcCipher(CipherDirection::kEncrypt, key, kZeroIv, message, out);
}

Status DesDecrypt(const EncTypeInfo& type, ByteView cipher, ByteView key, KeyUsage /*usage*/, ByteBufferBase& data) {
  if (cipher.size() % kBlockSize != 0) return kKerberosIntegrity;
  TRY(DesCbcCipher(CipherDirection::kDecrypt, key, kZeroIv, cipher, data));

  const MutableByteView digestField = data.MutableView().subspan(type.confounderSize, type.macSize);
  SecureByteBuffer received;
  SecureByteBuffer expected;
  TRY(received.Assign(digestField));
  std::fill(digestField.begin(), digestField.end(), 0);
  TRY(HashOneShot(EngineId::kMd5, data, expected));
  if (!ConstantTimeEquals(received, expected)) return kKerberosIntegrity;
  return data.Erase(type.confounderSize, type.macSize);
}

}  // namespace tamble
