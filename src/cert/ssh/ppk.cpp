#include "cert/ssh/ppk.h"

#include "cert/ssh/ssh_fields.h"
#include "cert/store/store_readers.h"
#include "crypto/constant_time.h"
#include "crypto/crypto_component.h"
#include "crypto/kdf/argon2.h"
#include "crypto/kdf/kdf_costs.h"
#include "framework/base64.h"
#include "framework/hex.h"

namespace tamble {
namespace {

constexpr std::string_view kVersion2Header = "PuTTY-User-Key-File-2";
constexpr std::string_view kVersion3Header = "PuTTY-User-Key-File-3";
constexpr std::string_view kAes256Cbc = "aes256-cbc";
constexpr std::string_view kWrongPasswordText = "Error decoding key: The specified password is not correct.";
constexpr std::string_view kArgon2FipsText =
    "Cannot open certificate store: PPK version 3 is not supported in FIPS compliance mode.";
constexpr std::string_view kEdDsaFipsText =
    "Cannot open certificate store: EdDSA is not supported in FIPS compliance mode.";

constexpr size_t kCipherKeyLength = 32;
constexpr size_t kIvLength = 16;
constexpr size_t kVersion3MacKeyLength = 32;

/// Takes the headers of a file in their fixed order. Any other line is kBadKeyFile.
class HeaderReader {
 public:
  explicit HeaderReader(std::string_view text) : rest(Trimmed(text)) {}

  bool IsNext(std::string_view name) const { return rest.starts_with(name); }

  Status ReadText(std::string_view name, std::string_view& value) {
    const std::string_view line = TakeFirstLine();
    value = Trimmed(SplitAtChar(line, ':').after);
    return line.starts_with(name) ? kOk : kBadKeyFile;
  }

  /// A number beyond 32 bits is as high as any: what is left of it would name another cost than the file asks for.
  Status ReadNumber(std::string_view name, int32_t& number) {
    std::string_view digits;
    TRY(ReadText(name, digits));
    const std::optional<int64_t> exact = ParseDecimal(digits);
    const bool beyond = exact ? *exact > INT32_MAX : !digits.empty() && ConsistsOf(digits, IsDigit);
    number = beyond ? INT32_MAX : ParseInt(digits);
    return kOk;
  }

  /// A count, and that many lines of Base64.
  Status ReadBlob(std::string_view name, ByteBufferBase& blob) {
    int32_t lines = 0;
    TRY(ReadNumber(name, lines));
    for (; lines > 0 && !rest.empty(); --lines) TRY(blob.AppendString(TakeFirstLine()));
    TRY(Base64DecodeInPlace(blob));
    return blob.IsEmpty() ? kBadKeyFile : kOk;
  }

 private:
  std::string_view TakeFirstLine() {
    const SplitText line = SplitAtChar(rest, '\n');
    rest = line.after;
    return Trimmed(line.before);
  }

  std::string_view rest;
};

struct PpkFile {
  bool IsEncrypted() const { return encryption == kAes256Cbc; }
  bool UsesArgon2() const { return isVersion3 && IsEncrypted(); }

  bool isVersion3 = false;
  std::string_view keyType;
  std::string_view encryption;
  std::string_view comment;
  ByteBuffer publicBlob;
  /// Only the variant and the costs.
  Argon2Parameters argon2;
  std::string_view saltHex;
  SecureByteBuffer privateBlob;
  std::string_view macHex;
};

struct FileKeys {
  SecureByteBuffer cipher;
  SecureByteBuffer iv;
  SecureByteBuffer mac;
};

Status ReadArgon2Headers(HeaderReader& in, PpkFile& file) {
  std::string_view variant;
  TRY(in.ReadText("Key-Derivation", variant));
  file.argon2.type = Argon2TypeFromName(variant);
  TRY(in.ReadNumber("Argon2-Memory", file.argon2.memory));
  TRY(in.ReadNumber("Argon2-Passes", file.argon2.passes));
  TRY(in.ReadNumber("Argon2-Parallelism", file.argon2.lanes));
  return in.ReadText("Argon2-Salt", file.saltHex);
}

Status ReadHeaders(std::string_view text, PpkFile& file) {
  HeaderReader in(text);
  file.isVersion3 = in.IsNext(kVersion3Header);
  TRY(in.ReadText(file.isVersion3 ? kVersion3Header : kVersion2Header, file.keyType));
  TRY(in.ReadText("Encryption", file.encryption));
  if (file.keyType.empty() || (!file.IsEncrypted() && file.encryption != "none")) return kBadKeyFile;
  TRY(in.ReadText("Comment", file.comment));
  TRY(in.ReadBlob("Public-Lines", file.publicBlob));
  if (file.UsesArgon2()) TRY(ReadArgon2Headers(in, file));
  TRY(in.ReadBlob("Private-Lines", file.privateBlob));
  return in.ReadText("Private-MAC", file.macHex);
}

Status AppendSha1(TextPieces message, ByteBufferBase& out) {
  SecureByteBuffer bytes;
  TRY(bytes.AssignAll(message));
  TRY(HashOneShot(EngineId::kSha1, bytes, bytes));
  return out.Append(bytes);
}

Status DeriveVersion2Keys(std::string_view password, FileKeys& keys) {
  for (uint8_t counter[4] = {}; keys.cipher.Length() < kCipherKeyLength; ++counter[3]) {
    TRY(AppendSha1({ByteView(counter), password}, keys.cipher));
  }
  keys.cipher.Truncate(kCipherKeyLength);
  TRY(keys.iv.ResizeZeroed(kIvLength));
  return AppendSha1({"putty-private-key-file-mac-key", password}, keys.mac);
}

Status DeriveVersion3Keys(const PpkFile& file, std::string_view password, KdfBudget* budget, FileKeys& keys) {
  const Argon2Parameters& costs = file.argon2;
  if (costs.memory > kMostArgon2Memory || costs.passes > kMostArgon2Passes || costs.lanes > kMostArgon2Lanes) {
    return kKdfCostTooHigh;
  }
  TRY(SpendKdfCost(budget, int64_t{costs.memory} * costs.passes, kMostArgon2Work));
  ByteBuffer salt;
  TRY(AppendFromHex(salt, file.saltHex));
  Argon2Parameters parameters = file.argon2;
  parameters.password = AsBytes(password);
  parameters.salt = salt;
  parameters.tagLength = kCipherKeyLength + kIvLength + kVersion3MacKeyLength;

  SecureByteBuffer derived;
  TRY(Argon2Derive(parameters, derived));
  ByteReader in(derived);
  TRY(in.ReadBytes(kCipherKeyLength, keys.cipher));
  TRY(in.ReadBytes(kIvLength, keys.iv));
  return keys.mac.Assign(in.Rest());
}

/// A plain file of version 3 has an empty MAC key.
Status DeriveKeys(const PpkFile& file, std::string_view password, KdfBudget* budget, FileKeys& keys) {
  if (!file.isVersion3) return DeriveVersion2Keys(file.IsEncrypted() ? password : "", keys);
  return file.IsEncrypted() ? DeriveVersion3Keys(file, password, budget, keys) : kOk;
}

Status CheckMac(const PpkFile& file, ByteView key, bool& matches) {
  SecureByteBuffer message;
  for (const ByteView field : {AsBytes(file.keyType), AsBytes(file.encryption), AsBytes(file.comment),
                               file.publicBlob.View(), file.privateBlob.View()}) {
    uint8_t length[4];
    StoreBE(field.size(), length);
    TRY(message.AppendAll({ByteView(length), field}));
  }
  ByteBuffer computed;
  ByteBuffer stated;
  TRY(HmacOneShot(file.isVersion3 ? EngineId::kHmacSha256 : EngineId::kHmacSha1, key, message, computed));
  TRY(HexEncodeInPlace(computed, true));
  TRY(stated.AssignString(file.macHex));
  stated.ToLower();
  matches = ConstantTimeEquals(computed, stated);
  return kOk;
}

Status ReadPrivateFields(ByteView blob, KeyStore& key) {
  ByteReader in(blob);
  switch (key.type) {
    case KeyType::kRsa: return ReadSshFields(in, {&key.rsa.d, &key.rsa.p, &key.rsa.q, &key.rsa.qInv});
    case KeyType::kDsa: return ReadSshFields(in, {&key.dsa.x});
    case KeyType::kEc: return ReadSshFields(in, {&key.ec.d});
    default: return ReadSshFields(in, {&key.eddsa.privateKey});
  }
}

Status ReadBlobs(const PpkFile& file, KeyStore& key) {
  ByteReader in(file.publicBlob);
  TRY(ReadSshKeyType(in, key));
  if (key.type == KeyType::kEdDsa && ProcessSettings::UseFIPSCompliantAPI) return kRefusedInFipsMode;
  TRY(ReadSshPublicFields(in, key));
  return ReadPrivateFields(file.privateBlob, key);
}

}  // namespace

Status ReadPpk(KeyStore& key, std::string_view text, std::string_view password, std::string_view& errorText,
               KdfBudget* budget) {
  const auto fail = [&](Status status, std::string_view why) {
    errorText = why;
    return status;
  };
  PpkFile file;
  TRY(ReadHeaders(text, file));
  if (file.UsesArgon2() && ProcessSettings::UseFIPSCompliantAPI) return fail(kRefusedInFipsMode, kArgon2FipsText);

  FileKeys keys;
  bool macMatches = false;
  if (const Status status = DeriveKeys(file, password, budget, keys); status.Failed()) {
    return status == kKdfCostTooHigh ? fail(kBadKeyFile, kKdfCostTooHighText) : status;
  }
  if (file.IsEncrypted())
    TRY(AsKeyFileStatus(DecryptSshBlob(CipherMode::kCbc, keys.cipher, keys.iv, file.privateBlob)));
  TRY(CheckMac(file, keys.mac, macMatches));
  if (!macMatches) return file.IsEncrypted() ? fail(kBadKeyFile, kWrongPasswordText) : kBadKeyFile;

  const Status status = ReadBlobs(file, key);
  if (status == kRefusedInFipsMode) return fail(status, kEdDsaFipsText);
  if (status == kNotEnoughData) return fail(kBadKeyFile, kWrongPasswordText);
  return AsKeyFileStatus(status.Ok() ? key.CompleteParts() : status);
}

}  // namespace tamble
