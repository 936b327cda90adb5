#include "cert/certificate.h"
#include "pk/ec/ec_status.h"
#include "pk/key_component.h"
#include "pk/pk_status.h"

namespace tamble {

KeyType Certificate::KeyType() const {
  return store.CurrentKey() != nullptr ? store.CurrentKey()->type : tamble::KeyType::kNone;
}

bool Certificate::HasPrivateKey() const {
  const bool platformMayHold = platform && (HasRsaKey() || KeyType() == tamble::KeyType::kEc);
  return store.CurrentHasPrivateKey() || platformMayHold;
}

std::string_view Certificate::PublicKeyAlgorithm() const {
  constexpr std::string_view kNames[] = {"", "RSA_RSA", "X957_DSA", "IdEcPublicKey", "EdDSA"};
  return kNames[static_cast<size_t>(KeyType())];
}

Status Certificate::GetRsaPrivateKey(RsaKeyParts& parts) const {
  return store.CurrentKey() != nullptr ? store.CurrentKey()->ExportRsaKeyParts(parts, false) : kOk;
}

Status Certificate::GetRsaPublicKey(RsaKeyParts& parts) const {
  return store.CurrentKey() != nullptr ? store.CurrentKey()->ExportRsaKeyParts(parts, true) : kOk;
}

Status Certificate::GetEcPrivateKey(EcKeyParts& parts) const {
  return store.CurrentKey() != nullptr ? store.CurrentKey()->ExportEcKeyParts(parts, false) : kOk;
}

Status Certificate::GetEcPublicKey(EcKeyParts& parts) const {
  return store.CurrentKey() != nullptr ? store.CurrentKey()->ExportEcKeyParts(parts, true) : kOk;
}

Status Certificate::SignHash(ByteView hash, const SignatureScheme& scheme, ByteBuffer& signature) const {
  if (KeyType() == tamble::KeyType::kNone) return kNoKey;
  if (store.CurrentHasPrivateKey()) return store.CurrentKey()->SignHash(hash, scheme, signature);

  KeyComponent holder;
  if (HasRsaKey()) {
    TRY(platform ? holder.OpenRsaCertificateKey({platform->Context()}) : kRsaNoPrivateKey);
    return holder.RsaSignHash(hash, {scheme.hashName, scheme.usePss, scheme.saltLength}, signature);
  }
  if (!platform || KeyType() != tamble::KeyType::kEc) return kEcNoPrivateKey;
  TRY(holder.OpenSmartCardEcKey({platform->Context()}));
  return holder.EcdsaSignHash(hash, signature, scheme.der);
}

Status Certificate::SignData(ByteView data, const SignatureScheme& scheme, ByteBuffer& signature) const {
  if (KeyType() == tamble::KeyType::kNone) return kNoKey;
  if (KeyType() == tamble::KeyType::kEdDsa) return store.CurrentKey()->SignMessage(data, scheme, signature);
  ByteBuffer hash;
  TRY(HashOneShotByName(scheme.hashName, data, hash));
  return SignHash(hash, scheme, signature);
}

Status Certificate::RsaDecrypt(ByteView data, ByteBuffer& out) const {
  if (KeyType() == tamble::KeyType::kNone) return kNoKey;
  if (!HasRsaKey()) return kNotOfferedByProvider;

  KeyComponent holder;
  if (store.CurrentHasPrivateKey()) {
    RsaKeyParts parts;
    TRY(GetRsaPrivateKey(parts));
    TRY(holder.SetRsaKey(parts));
  } else {
    TRY(platform ? holder.OpenRsaCertificateKey({platform->Context()}) : kRsaNoPrivateKey);
  }
  return holder.RsaDecrypt(data, {}, out);
}

Status Certificate::VerifySignature(ByteView signature, ByteView data, const SignatureScheme& scheme) const {
  return store.CurrentKey() != nullptr ? store.CurrentKey()->VerifyMessage(signature, data, scheme) : kNoKey;
}

}  // namespace tamble
