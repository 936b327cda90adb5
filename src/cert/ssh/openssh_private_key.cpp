#include "cert/ssh/ssh_fields.h"
#include "cert/ssh/ssh_keys.h"
#include "crypto/crypto_status.h"
#include "crypto/kdf/bcrypt_pbkdf.h"
#include "crypto/kdf/kdf_costs.h"

namespace tamble {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kMagic = "openssh-key-v1\0"sv;

/// How the private section is protected.
struct Protection {
  Status Read(ByteReader& in) {
    ByteView optionBytes;
    TRY(ReadSshString(in, cipher));
    TRY(ReadSshString(in, kdf));
    TRY(in.ReadVector32(optionBytes));
    if (kdf == "none") return kOk;
    ByteReader options(optionBytes);
    TRY(options.ReadVector32(salt));
    return options.ReadUInt32(rounds);
  }

  /// The key deliberately has 256 bits whatever the cipher's name says; a section under a shorter one fails its check.
  Status Decrypt(std::string_view password, KdfBudget* budget, ByteBufferBase& section) const {
    if (kdf != "bcrypt") return kOk;
    TRY(SpendKdfCost(budget, rounds, kMostBcryptRounds));
    SecureByteBuffer key;
    SecureByteBuffer iv;
    TRY(OpenSshBcryptKdf(password, kdf, salt, static_cast<int32_t>(rounds), key, iv));
    const bool cbc = FindTextIgnoreCase(cipher, "-cbc") != kNotFound;
    const bool ctr = FindTextIgnoreCase(cipher, "-ctr") != kNotFound;
    if (!StartsWithIgnoreCase(cipher, "aes") || !(cbc || ctr)) return kBadKeyFile;
    return DecryptSshBlob(cbc ? CipherMode::kCbc : CipherMode::kCtr, key, iv, section);
  }

  std::string_view cipher;
  std::string_view kdf;
  ByteView salt;
  uint32_t rounds = 0;
};

/// The first of the public keys, which the private section repeats; the others are passed over.
Status ReadPublicKeys(ByteReader& in, KeyStore& first) {
  uint32_t count = 0;
  ByteView blob;
  if (in.ReadUInt32(count).Failed() || count < 1) return kBadKeyFile;
  TRY(in.ReadVector32(blob));
  TRY(ReadSshPublicKey(blob, first));
  for (uint32_t i = 1; i < count; ++i) TRY(in.ReadVector32(blob));
  return kOk;
}

/// Nothing else guards a private section that is not encrypted, or one under a counter mode.
Status CheckPublicKey(const KeyStore& key, const KeyStore& stated) {
  bool matches = false;
  TRY(key.HasPublicHalf(stated, matches));
  return matches ? kOk : kBadKeyFile;
}

Status ReadPrivateFields(ByteReader& in, KeyStore& key) {
  if (key.type == KeyType::kRsa) {
    return ReadSshFields(in, {&key.rsa.n, &key.rsa.e, &key.rsa.d, &key.rsa.qInv, &key.rsa.p, &key.rsa.q});
  }
  TRY(ReadSshPublicFields(in, key));
  if (key.type != KeyType::kEdDsa) return ReadSshFields(in, {key.type == KeyType::kDsa ? &key.dsa.x : &key.ec.d});
  TRY(ReadSshFields(in, {&key.eddsa.privateKey}));
  key.eddsa.privateKey.Truncate(CurveFieldSize(key.eddsa.curveId));  // The public key follows the seed once more.
  return kOk;
}

Status ReadPrivateSection(ByteView section, KeyStore& key) {
  ByteReader in(section);
  uint32_t check = 0;
  uint32_t repeated = 0;
  if (in.ReadUInt32(check).Failed() || in.ReadUInt32(repeated).Failed() || repeated != check) return kBadKeyFile;
  std::string_view comment;
  TRY(ReadSshKeyType(in, key));
  TRY(ReadPrivateFields(in, key));
  TRY(ReadSshString(in, comment));
  return key.type == KeyType::kEdDsa ? key.AddAttribute("Comment", comment) : key.CompleteParts();
}

Status ReadFile(ByteView bytes, std::string_view password, KdfBudget* budget, KeyStore& key) {
  if (!AsText(bytes).starts_with(kMagic)) return kBadKeyFile;
  ByteReader in(bytes.subspan(kMagic.size()));
  Protection protection;
  SecureByteBuffer section;
  KeyStore publicKey;
  TRY(protection.Read(in));
  TRY(ReadPublicKeys(in, publicKey));
  TRY(in.ReadLengthPrefixed(section));
  TRY(protection.Decrypt(password, budget, section));
  TRY(ReadPrivateSection(section, key));
  return CheckPublicKey(key, publicKey);
}

}  // namespace

Status ReadOpenSshPrivateKey(KeyStore& key, ByteView bytes, std::string_view password, KdfBudget* budget) {
  const Status status = ReadFile(bytes, password, budget, key);
  return status == kRefusedInFipsMode || status == kKdfCostTooHigh ? status : AsKeyFileStatus(status);
}

}  // namespace tamble
