#include "auth/kerberos/kerberos_crypto.h"

#include "auth/kerberos/aes_cts_hmac.h"
#include "auth/kerberos/des_cbc_md5.h"
#include "auth/kerberos/rc4_hmac.h"
#include "crypto/hash/kerberos_crc32.h"
#include "crypto/random.h"

namespace tamble {
namespace {

/// Appends to an empty buffer. The key has the type's size, and the input has room for the confounder and any MAC.
using Transform = Status (*)(const EncTypeInfo&, ByteView input, ByteView key, KeyUsage, ByteBufferBase& out);

struct Transforms {
  Transform encrypt;
  Transform decrypt;
};

Transforms TransformsOf(const EncTypeInfo& type) {
  if (type.family == EncFamily::kDes) return {DesEncrypt, DesDecrypt};
  if (type.family == EncFamily::kRc4) return {Rc4HmacEncrypt, Rc4HmacDecrypt};
  return {AesEncrypt, AesDecrypt};
}

Status RefuseEncType(Component& errors) { return errors.SetError(kUnsupportedEncType, "Unsupported encryption type."); }

}  // namespace

Status CheckEncType(EncType type, Component& errors) { return IsSupportedEncType(type) ? kOk : RefuseEncType(errors); }

Status CheckKey(EncType type, ByteView key, Component& errors) {
  TRY(CheckEncType(type, errors));
  return key.size() == FindEncType(type)->keySize ? kOk : errors.SetError(kKerberosInvalid, "Invalid EncryptionData");
}

Status RefuseCipherText(Component& errors) { return errors.SetError(kKerberosIntegrity, "Integrity check error."); }

Status StringToKey(EncType type, ByteView password, ByteView salt, ByteView s2kParams, ByteBufferBase& key,
                   Component& errors) {
  TRY(CheckEncType(type, errors));
  if (type == EncType::kDesCbcMd5) return DesStringToKey(password, salt, key);
  if (type == EncType::kRc4Hmac) return Rc4StringToKey(password, key);
  const Status status = AesStringToKey(*FindEncType(type), password, salt, s2kParams, key);
  return status == kUnsupportedEncType ? RefuseEncType(errors) : status;
}

Status RandomKey(EncType type, ByteBufferBase& key, Component& errors) {
  TRY(CheckEncType(type, errors));
  return RandomBytes(FindEncType(type)->keySize, key);
}

Status KerberosEncrypt(EncType type, ByteView plaintext, ByteView key, KeyUsage usage, ByteBufferBase& cipher,
                       Component& errors) {
  TRY(CheckKey(type, key, errors));
  const EncTypeInfo& info = *FindEncType(type);
  SecureByteBuffer data;
  TRY(RandomBytes(info.confounderSize, data));
  TRY(data.Append(plaintext));
  cipher.Clear();
  return TransformsOf(info).encrypt(info, data, key, usage, cipher);
}

Status KerberosDecrypt(EncType type, ByteView cipher, ByteView key, KeyUsage usage, ByteBufferBase& plaintext,
                       Component& errors) {
  TRY(CheckKey(type, key, errors));
  const EncTypeInfo& info = *FindEncType(type);
  if (cipher.size() < info.confounderSize + info.macSize) return RefuseCipherText(errors);
  SecureByteBuffer data;
  const Status status = TransformsOf(info).decrypt(info, cipher, key, usage, data);
  if (status == kKerberosIntegrity) return RefuseCipherText(errors);
  TRY(status);
  return plaintext.Assign(data.DataAt(info.confounderSize));
}

Status KerberosChecksum(EncType type, KeyUsage usage, ByteView key, ByteView data, Checksum& checksum,
                        Component& errors) {
  checksum = {};
  const EncTypeInfo* info = FindEncType(type);
  if (info == nullptr) return kOk;
  checksum.type = info->checksumType;
  if (type == EncType::kDesCbcMd5) return KerberosCrc32(data, checksum.value);
  if (type == EncType::kRc4Hmac) return HashOneShot(EngineId::kMd5, data, checksum.value);

  TRY(CheckKey(type, key, errors));
  AesChecksum keyed;
  TRY(keyed.Init(*info, static_cast<int32_t>(usage) < 1 ? KeyUsage::kTgsChecksum : usage, key));
  TRY(keyed.Update(data, true));
  return checksum.value.Assign(keyed.Value());
}

}  // namespace tamble
