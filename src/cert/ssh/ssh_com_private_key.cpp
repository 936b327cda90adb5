/*
 * Decodes an SSH2 private key block: undoes Base64 if the text has it, reads the outer header,
 * decrypts the payload, and splits that into the numbers of an RSA, DSA or EC key. The header's
 * type name picks the layout of the payload, and its cipher name picks the decryption. Every
 * failure but a lack of memory reaches the caller as kBadKeyFile.
 */
#include "cert/keys/password_encryption.h"
#include "cert/ssh/ssh_fields.h"
#include "cert/ssh/ssh_keys.h"
#include "framework/base64.h"
#include "pk/number_bytes.h"

namespace tamble {
namespace {

constexpr uint32_t kMagic = 0x3F6FF9EB;
constexpr size_t kWordSize = 4;

Status ReadNumbers(ByteReader& in, KeyFields numbers) {
  for (ByteBufferBase* number : numbers) {
    TRY(in.ReadBitCounted(*number));
    // A number of zero bits would leave a part of the key empty, so it is refused before
    // CompleteParts works on the key.
    if (number->IsEmpty()) return kBadKeyFile;
  }
  return kOk;
}

Status ReadKeyData(std::string_view typeName, ByteView data, KeyStore& key) {
  ByteReader in(data);
  TRY(in.Skip(kWordSize));  // The length without the padding.
  if (StartsWithIgnoreCase(typeName, "if-modn{sign{rsa")) {
    key.type = KeyType::kRsa;
    // The format inverts its first prime modulo its second, so the first is our q.
    return ReadNumbers(in, {&key.rsa.e, &key.rsa.d, &key.rsa.n, &key.rsa.qInv, &key.rsa.q, &key.rsa.p});
  }
  TRY(in.Skip(kWordSize));  // How the domain parameters are given.
  if (StartsWithIgnoreCase(typeName, "dl-modp{sign{dsa")) {
    key.type = KeyType::kDsa;
    return ReadNumbers(in, {&key.dsa.p, &key.dsa.g, &key.dsa.q, &key.dsa.y, &key.dsa.x});
  }
  if (!StartsWithIgnoreCase(typeName, "ec-modp")) return kBadKeyFile;
  key.type = KeyType::kEc;
  TRY(ReadSshCurve(in, key.ec));
  TRY(ReadNumbers(in, {&key.ec.d}));
  // Numbers come without leading zero bytes, so a P-256 scalar may arrive with 31 bytes and has to
  // be brought back to the 32 of the field.
  return FitLength(key.ec.d, CurveFieldSize(key.ec.curveId));
}

Status Decrypt(std::string_view cipher, std::string_view password, ByteBufferBase& data) {
  if (cipher == "none") return kOk;
  if (!IsOlderPemCipher(cipher)) return kBadKeyFile;
  return DecryptWithPassword({.cipher = cipher, .password = password, .zeroIv = true}, data);
}

Status ReadFile(ByteView bytes, std::string_view password, KeyStore& key) {
  SecureByteBuffer blob;
  TRY(blob.Assign(bytes));
  if (IsBase64Text(blob.Text())) TRY(Base64DecodeInPlace(blob));

  ByteReader in(blob);
  uint32_t magic = 0;
  uint32_t totalLength = 0;
  if (in.ReadUInt32(magic).Failed() || magic != kMagic) return kBadKeyFile;
  if (in.ReadUInt32(totalLength).Failed() || totalLength < 1) return kBadKeyFile;
  std::string_view typeName;
  std::string_view cipher;
  // The payload gets a buffer of its own because it is decrypted in place, while typeName and
  // cipher still refer to the blob.
  SecureByteBuffer data;
  TRY(ReadSshString(in, typeName));
  TRY(ReadSshString(in, cipher));
  TRY(in.ReadLengthPrefixed(data));
  TRY(Decrypt(cipher, password, data));
  TRY(ReadKeyData(typeName, data, key));
  return key.CompleteParts();
}

}  // namespace

Status ReadSshComPrivateKey(KeyStore& key, ByteView bytes, std::string_view password) {
  return AsKeyFileStatus(ReadFile(bytes, password, key));
}

}  // namespace tamble
