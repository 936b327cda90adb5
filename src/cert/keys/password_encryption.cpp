#include "cert/keys/password_encryption.h"

#include "crypto/kdf/kdf_costs.h"

#include "crypto/crypto_component.h"
#include "crypto/kdf/password_to_key.h"
#include "framework/hex.h"
#include "framework/table_lookup.h"

namespace tamble {
namespace {

constexpr size_t kPemSaltLength = 8;
constexpr uint8_t kZeroIv[16] = {};

struct NamedCipher {
  std::string_view name;
  EngineId id;
  size_t keyLength;
  CipherMode mode = CipherMode::kCbc;

  size_t IvLength() const { return static_cast<size_t>(CipherBlockBits(id)) / 8; }
  bool ServesPbes1() const { return id == EngineId::kDes || id == EngineId::kRc2; }
};

constexpr NamedCipher kCiphers[] = {
    {"DES-EDE3-CBC", EngineId::kTripleDes, 24},
    {"3des-cbc", EngineId::kTripleDes, 24},
    {"DES-EDE3-CFB", EngineId::kTripleDes, 24, CipherMode::kCfb},
    {"AES-128-CBC", EngineId::kAes, 16},
    {"AES-256-CBC", EngineId::kAes, 32},
    {"DES-CBC", EngineId::kDes, 8},
    {"RC2-CBC", EngineId::kRc2, 8},
};

const NamedCipher* FindCipher(std::string_view name) { return FindRow(kCiphers, &NamedCipher::name, name); }

Status Run(const NamedCipher& cipher, CipherParameters parameters, ByteView input, ByteBufferBase& out) {
  parameters.mode = cipher.mode;
  CryptoComponent holder;
  TRY(holder.CreateCipher(cipher.id, parameters));
  SecureByteBuffer result;
  TRY(holder.Cipher()->Encrypt(input, result));
  return out.Assign(result);
}

}  // namespace

Status PemEncryption::DeriveKeyAndIv(size_t keyLength, size_t ivLength, ByteBufferBase& key,
                                     ByteBufferBase& derivedIv) const {
  const ByteView usedSalt = digest.empty() ? salt.first(std::min(salt.size(), kPemSaltLength)) : salt;
  CryptoComponent holder;
  TRY(PasswordToKey(
      holder, {digest.empty() ? "MD5" : digest, password, usedSalt, iterations, keyLength + ivLength, zeroIv}, key));
  TRY(derivedIv.Assign(key.DataAt(keyLength)));
  key.Truncate(keyLength);
  return kOk;
}

bool IsOlderPemCipher(std::string_view name) {
  return name == "DES-EDE3-CBC" || name == "3des-cbc" || name == "DES-EDE3-CFB" || name == "AES-128-CBC";
}

Status DecryptWithPassword(const PemEncryption& encryption, ByteBufferBase& data) {
  return encryption.cipher.empty() ? kUnknownAlgorithm : DecryptWithPasswordInto(data, encryption, data);
}

Status DecryptWithPasswordInto(ByteView input, PemEncryption encryption, ByteBufferBase& out) {
  const NamedCipher* cipher = encryption.cipher.empty() ? kCiphers : FindCipher(encryption.cipher);
  if (cipher == nullptr) return kUnknownAlgorithm;
  TRY(SpendKdfCost(encryption.budget, encryption.iterations, kMostPasswordIterations));

  const bool pbes1 = cipher->ServesPbes1() && !encryption.digest.empty();
  SecureByteBuffer key;
  SecureByteBuffer derivedIv;
  TRY(encryption.DeriveKeyAndIv(cipher->keyLength, pbes1 ? cipher->IvLength() : 0, key, derivedIv));

  ByteView iv = encryption.iv.empty() ? encryption.salt : encryption.iv;
  if (pbes1) iv = derivedIv;
  if (encryption.zeroIv) iv = ByteView(kZeroIv).first(cipher->IvLength());
  return Run(*cipher, {.key = key, .iv = iv, .direction = CipherDirection::kDecrypt}, input, out);
}

Status EncryptWithPassword(ByteView input, const PemEncryption& encryption, ByteBufferBase& iv, ByteBufferBase& out) {
  const NamedCipher* cipher = FindCipher(encryption.cipher);
  if (cipher == nullptr) return kUnknownAlgorithm;
  SecureByteBuffer key;
  TRY(encryption.DeriveKeyAndIv(cipher->keyLength, cipher->IvLength(), key, iv));
  return Run(*cipher, {.key = key, .iv = iv, .padding = CipherPadding::kPkcs7}, input, out);
}

Status DecryptPemBody(std::string_view dekInfo, std::string_view password, ByteBufferBase& body) {
  const SplitText fields = SplitAtChar(dekInfo, ',');
  ByteBuffer iv;
  TRY(AppendFromHex(iv, fields.after));
  return iv.IsEmpty() ? kOk : DecryptWithPassword({.cipher = fields.before, .password = password, .salt = iv}, body);
}

}  // namespace tamble
