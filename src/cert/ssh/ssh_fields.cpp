/*
 * Reads the length-prefixed strings of SSH key blobs into the parts of a key, and undoes the AES
 * encryption of a blob. ReadSshKeyType has to run first, since the type it sets decides which
 * fields ReadSshPublicFields expects next. Both advance the same reader, so each call starts where
 * the last one stopped.
 */
#include "cert/ssh/ssh_fields.h"

#include "crypto/crypto_component.h"

namespace tamble {
namespace {

constexpr std::pair<std::string_view, CurveId> kCurves[] = {
    {"nistp256", CurveId::kSecp256r1}, {"nistp384", CurveId::kSecp384r1}, {"nistp521", CurveId::kSecp521r1}};

// The curve precedes the point in the blob, and DecodePublicPoint works on parts whose curveId is
// already set.
Status ReadEcdsaPublicFields(ByteReader& in, EcKeyParts& parts) {
  ByteView point;
  TRY(ReadSshCurve(in, parts));
  TRY(in.ReadVector32(point));
  TRY(parts.DecodePublicPoint(point));
  return parts.HasPublicKey() ? kOk : kInvalidEcKey;
}

}  // namespace

Status ReadSshString(ByteReader& in, std::string_view& text) {
  ByteView bytes;
  TRY(in.ReadVector32(bytes));
  text = AsText(bytes);
  return kOk;
}

Status ReadSshFields(ByteReader& in, KeyFields fields) {
  for (ByteBufferBase* field : fields) {
    ByteView bytes;
    TRY(in.ReadVector32(bytes));
    TRY(bytes.empty() ? kNotEnoughData : field->Assign(bytes));
  }
  return kOk;
}

Status ReadSshKeyType(ByteReader& in, KeyStore& key) {
  std::string_view name;
  TRY(ReadSshString(in, name));
  if (name == "ssh-rsa") {
    key.type = KeyType::kRsa;
  } else if (name == "ssh-dss") {
    key.type = KeyType::kDsa;
  } else if (name.starts_with("ecdsa-sha2-")) {
    // The curve stays open here, as the blob names it again in a string of its own for
    // ReadSshCurve. An EdDSA blob has no such string, so there the type name must settle the
    // curve.
    key.type = KeyType::kEc;
  } else if (name == "ssh-ed25519" || name == "ssh-ed448") {
    key.type = KeyType::kEdDsa;
    key.eddsa.curveId = name == "ssh-ed448" ? CurveId::kEd448 : CurveId::kEd25519;
  } else {
    return kBadKeyFile;
  }
  return kOk;
}

Status ReadSshCurve(ByteReader& in, EcKeyParts& parts) {
  std::string_view name;
  TRY(ReadSshString(in, name));
  for (const auto& [known, curve] : kCurves) {
    if (!EqualsIgnoreCase(name, known)) continue;
    parts.curveId = curve;
    return kOk;
  }
  return kBadKeyFile;
}

Status ReadSshPublicFields(ByteReader& in, KeyStore& key) {
  switch (key.type) {
    case KeyType::kRsa: return ReadSshFields(in, {&key.rsa.e, &key.rsa.n});
    case KeyType::kDsa: return ReadSshFields(in, {&key.dsa.p, &key.dsa.q, &key.dsa.g, &key.dsa.y});
    case KeyType::kEc: return ReadEcdsaPublicFields(in, key.ec);
    default: return ReadSshFields(in, {&key.eddsa.publicKey});
  }
}

Status DecryptSshBlob(CipherMode mode, ByteView key, ByteView iv, ByteBufferBase& blob) {
  CryptoComponent holder;
  SecureByteBuffer plain;
  TRY(holder.CreateCipher(EngineId::kAes, {key, iv, CipherDirection::kDecrypt, mode}));
  // Decrypts into a second buffer, and the blob is replaced only once that has succeeded.
  TRY(holder.Cipher()->Decrypt(blob, plain));
  return blob.Assign(plain);
}

}  // namespace tamble
